// lumo-test: drives a Lumo hybrid application from a test script. launch() starts lumo-debug
// headless with its automation endpoint on a free port; the returned Lumo taps, selects and types on
// native screens, sets sensors, reads events, and hands out the Puppeteer Page of any page of the
// stack, through the endpoint's DevTools relay and behind its token. While it waits, the client runs
// no timer: it waits on the endpoint's long polls and on lumo-debug's own pipe.
import { spawn } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { accessSync, constants, mkdtempSync, mkdirSync, rmSync, writeFileSync, existsSync, statSync, chmodSync }
  from 'node:fs';
import { tmpdir } from 'node:os';
import { join, dirname, resolve, delimiter } from 'node:path';
import { fileURLToPath } from 'node:url';
import { setMaxListeners } from 'node:events';
import puppeteer from 'puppeteer-core';
import { addNetwork } from './network.js';
import { disconnectPlaywright } from './playwright.js';

const here = dirname(fileURLToPath(import.meta.url));
const LOG_LINES_KEPT = 200;
const LOG_LINES_SHOWN = 15;
const START_TIMEOUT_MS = 30000;
// How long an action waits for its target, unless the call or the launch says otherwise.
const DEFAULT_TIMEOUT_MS = 5000;
// How long page() and playwrightPage() wait for a page's document.
const PAGE_TIMEOUT_MS = 10000;
// The events after which the page stack may have changed.
const PAGE_EVENTS = new Set(['pageLoaded', 'pagePushed', 'pagePopped', 'reset']);
const EXECUTABLE = 'lumo-debug';
const BUILD_TREES = ['build', 'build-release', 'build-debug'];
const running = new Set();
const temporaryFolders = new Set();

// A test runner's exit, however it comes, ends every lumo-debug this process started and removes
// their temporary homes. A SIGKILL skips this: lumo-debug then sees its --parent-pipe end. A launch
// left open keeps nothing alive: the runner ends once its tests have, and says what it ended.
function endAll() {
  for (const child of running) {
    try { child.kill('SIGKILL'); } catch { /* already gone */ }
  }
  for (const folder of temporaryFolders) rmSync(folder, { recursive: true, force: true });
}
process.on('exit', () => {
  for (const child of running) {
    process.stderr.write(`lumo-test: lumo-debug (pid ${child.pid}) was never closed; ended as the test process exits. ` +
                         'Call lumo.close() in an after() hook.\n');
  }
  endAll();
});
for (const signal of ['SIGINT', 'SIGTERM', 'SIGHUP']) {
  process.once(signal, () => { endAll(); process.kill(process.pid, signal); });
}

export class LumoError extends Error {
  constructor(message, { status, screenshot, logTail } = {}) {
    super(message);
    this.name = 'LumoError';
    this.status = status;
    this.screenshot = screenshot;
    this.logTail = logTail ?? [];
  }
}

function isExecutable(path) {
  try {
    accessSync(path, constants.X_OK);
    return statSync(path).isFile();
  } catch {
    return false;
  }
}

/**
 * The lumo-debug to run: `executable`, else LUMO_DEBUG, else the repository's build tree, else PATH
 * (the installed package). A named one that is missing is an error of its own; none at all names all four.
 */
export function findExecutable({ executable, env = process.env, repository = resolve(here, '..') } = {}) {
  const named = (path, by) => {
    if (isExecutable(path)) return path;
    throw new LumoError(`${by} names ${path}, which is not an executable file.`);
  };
  const onPath = name => (env.PATH ?? '').split(delimiter).filter(Boolean).map(dir => join(dir, name));
  // A bare name is looked up on PATH, as a shell would.
  const located = path => (path.includes('/') ? resolve(path) : onPath(path).find(isExecutable) ?? path);
  if (executable) return named(located(executable), 'launch({executable})');
  if (env.LUMO_DEBUG) return named(located(env.LUMO_DEBUG), 'LUMO_DEBUG');
  // An installed copy of the client lies in no repository: it has no build tree to look in.
  const inRepository = existsSync(join(repository, 'app', 'main.cpp'));
  const built = inRepository ? BUILD_TREES.map(tree => join(repository, tree, 'app', EXECUTABLE)) : [];
  const found = [...built, ...onPath(EXECUTABLE)].find(isExecutable);
  if (found) return found;
  throw new LumoError([
    'No lumo-debug was found. Looked at, in this order:',
    '  1. launch({executable}): not given',
    '  2. the LUMO_DEBUG environment variable: not set',
    `  3. the repository's build tree: ${inRepository ? `no ${built.join(', no ')}` : `${repository} is no Lumo repository`}`,
    `  4. PATH (the installed package): no ${EXECUTABLE} in ${env.PATH || '(empty)'}`,
    'Build it (scripts/build.sh), install the Debian package, or name it with one of the first two.',
  ].join('\n'));
}

/** The lumo-debug launch() would run. */
export function defaultExecutable() {
  return findExecutable();
}

function runtimeDir() {
  const given = process.env.XDG_RUNTIME_DIR;
  if (given && existsSync(given) && (statSync(given).mode & 0o077) === 0) return given;
  const dir = join(tmpdir(), `lumo-runtime-${process.getuid?.() ?? 'user'}`);
  mkdirSync(dir, { recursive: true, mode: 0o700 });
  chmodSync(dir, 0o700);
  return dir;
}

function locationArgument(location) {
  if (location === undefined || location === null) return [];
  if (location === 'off' || typeof location === 'string') return ['--location', location];
  return ['--location', `${location.latitude},${location.longitude}`];
}

// A log line's level, named as console events name theirs: marked page and toolkit lines say it,
// the container's own lines are information.
function logEvent(event) {
  const marked = /^\[(?:page|qt) (debug|info|warning|error)[\] ]/.exec(event.text);
  return { ...event, level: marked ? marked[1] : 'info' };
}

function readableEvent(event) {
  return event.type === 'log' ? logEvent(event) : event;
}

// The pipe lumo-debug watches (its end is the runner's life) and tells its endpoint's address on.
const PARENT_PIPE_FD = 3;

function launchArguments(options, home) {
  const args = ['--automation', '0', '--home', home, '--device', options.device ?? 'phone',
                '--parent-pipe', String(PARENT_PIPE_FD), ...locationArgument(options.location)];
  if (!options.display) args.unshift('--headless');
  if (options.engine) args.push('--engine', options.engine);
  if (options.app) args.push('--app', resolve(options.app));
  if (options.camera) args.push('--camera', resolve(options.camera));
  if (options.debugButton === false) args.push('--debug-button', 'off');
  return [...args, ...(options.args ?? [])];
}

// The inspector's own port, when the caller opened it (it has no token).
function inspectorPort(args = []) {
  const at = args.indexOf('--remote-debugging');
  return at >= 0 ? Number(args[at + 1]) : undefined;
}

/**
 * Starts lumo-debug headless (or in a window on options.display) and answers when the start page has
 * loaded and can be reached through the DevTools relay.
 */
export async function launch(options = {}) {
  const executable = findExecutable({ executable: options.executable });
  const token = randomBytes(24).toString('base64url');
  const workDir = mkdtempSync(join(tmpdir(), 'lumo-test-'));
  const home = options.home ? resolve(options.home) : join(workDir, 'home');
  // The client's own token comes last: a caller's LUMO_AUTOMATION_TOKEN cannot lock the client out.
  const env = {
    ...process.env,
    // A display given: a window there, for input from outside (xdotool) and a recording.
    ...(options.display ? { QT_QPA_PLATFORM: 'xcb', DISPLAY: options.display }
      : { QT_QPA_PLATFORM: 'offscreen' }),
    QTWEBENGINE_DISABLE_SANDBOX: '1',
    XDG_RUNTIME_DIR: runtimeDir(),
    ...(options.env ?? {}),
    LUMO_AUTOMATION_TOKEN: token,
  };
  // Descriptor 3 is a socket pair: lumo-debug tells the endpoint's address on it and quits at its end.
  const child = spawn(executable, launchArguments(options, home),
                      { env, stdio: ['ignore', 'ignore', 'pipe', 'pipe'] });
  running.add(child);
  temporaryFolders.add(workDir);
  const lumo = new Lumo(child, token, inspectorPort(options.args), workDir, {
    timeoutMs: options.timeoutMs ?? DEFAULT_TIMEOUT_MS,
    artifactsDir: resolve(options.artifactsDir ?? 'lumo-test-artifacts'),
  });
  try {
    await lumo._started();
    await lumo._untilPage(-1, 'launch()', START_TIMEOUT_MS);
  } catch (error) {
    await lumo._kill();
    throw error;
  }
  lumo._letRunnerEnd();
  return lumo;
}

// A request body naming an element: a name alone, or the target as given.
// Calls back with each whole line the stream gives.
function eachLine(stream, take) {
  let rest = '';
  stream.on('data', chunk => {
    const lines = (rest + chunk).split('\n');
    rest = lines.pop();
    for (const line of lines) take(line);
  });
}

const targetBody = target => (typeof target === 'string' ? { name: target } : { ...target });
const isPoint = target => typeof target === 'object' && ('x' in target || 'y' in target);

export class Lumo {
  constructor(child, token, devtoolsPort, workDir, { timeoutMs = DEFAULT_TIMEOUT_MS, artifactsDir } = {}) {
    this.process = child;
    this.devtoolsPort = devtoolsPort;
    this.timeoutMs = timeoutMs;
    this.artifactsDir = artifactsDir ?? resolve('lumo-test-artifacts');
    this._token = token;
    this._workDir = workDir;
    this._log = [];
    this._cursor = 0;
    this._exit = new Promise(done => {
      child.on('exit', (code, signal) => { running.delete(child); done({ code, signal }); });
      child.on('error', error => { running.delete(child); done({ code: null, signal: null, error }); });
    });
    // Every request fails at once when lumo-debug ends.
    this._ended = new AbortController();
    setMaxListeners(0, this._ended.signal);
    this._exit.then(() => this._ended.abort());
    this._pipe = child.stdio[PARENT_PIPE_FD];
    // Nothing else is written on the pipe; a closed pipe is no error of the test's.
    this._pipe.on('error', () => {});
    this._pipe.setEncoding('utf8');
    eachLine(this._pipe, line => this._told(line));
    child.stderr.setEncoding('utf8');
    eachLine(child.stderr, line => this._logLine(line));
  }

  // What lumo-debug tells on its parent pipe: one JSON line with the endpoint's address.
  _told(line) {
    try {
      const { automation } = JSON.parse(line);
      if (automation && !this.baseUrl) {
        this.baseUrl = automation;
        this._onAddress?.();
      }
    } catch { /* a line of another kind */ }
  }

  _logLine(line) {
    this._log.push(line);
    if (this._log.length > LOG_LINES_KEPT) this._log.shift();
  }

  // Once launched, the child and its pipes keep the runner alive only while a call is in flight.
  _letRunnerEnd() {
    this.process.unref();
    this._pipe.unref();
    this.process.stderr.unref();
  }

  /** The last lines lumo-debug wrote to its log. */
  logTail(count = LOG_LINES_SHOWN) {
    return this._log.slice(-count);
  }

  _logText() {
    return `Last log lines:\n  ${this.logTail().join('\n  ')}`;
  }

  // Before the endpoint exists nothing else bounds the wait: the only timer, cleared once told.
  async _started() {
    if (this.baseUrl) return;
    const address = new Promise(done => { this._onAddress = done; });
    let timer;
    const timeout = new Promise(done => { timer = setTimeout(() => done('timeout'), START_TIMEOUT_MS); });
    const outcome = await Promise.race([address, this._exit, timeout]);
    clearTimeout(timer);
    if (outcome === 'timeout' || !this.baseUrl) {
      const why = outcome === 'timeout' ? 'did not open its automation endpoint in time'
        : outcome?.error ? `could not start (${outcome.error.message})`
          : `ended at start (exit code ${outcome?.code}, signal ${outcome?.signal})`;
      throw new LumoError(`lumo-debug ${why}.\n${this._logText()}`, { logTail: this.logTail() });
    }
  }

  // Until the page at the index (the top one by default) has loaded, with its DevTools target
  // when the relay is there, waking on the journal's page events only.
  async _untilPage(index, what, timeoutMs = PAGE_TIMEOUT_MS) {
    const deadline = Date.now() + timeoutMs;
    let after = this._pageCursor ?? 0;
    for (;;) {
      const { pages, devtools } = await this.status();
      const wanted = pages.at(index ?? -1);
      if (wanted && wanted.pageId && wanted.url && !wanted.loading && (wanted.targetId || devtools == null)) {
        return wanted;
      }
      for (;;) {
        const waitMs = deadline - Date.now();
        if (waitMs <= 0) {
          throw await this._failure(what, wanted ? `the page ${wanted.pageId || wanted.url} did not load in ${timeoutMs} ms`
            : `the stack holds ${pages.length} pages`);
        }
        const { events, last } = await this._request('GET', `/events?after=${after}&timeoutMs=${waitMs}`);
        after = this._pageCursor = Math.max(after, last);
        if (events.some(event => PAGE_EVENTS.has(event.type))) break;
      }
    }
  }

  // One exchange with the endpoint; answers the status and the body (JSON, or the bytes of a
  // picture). The endpoint answers within its own time limits (a wait within the timeoutMs it was
  // given), and a request fails as soon as lumo-debug ends, so no timer of the client's runs.
  // Only a request that got no answer throws here.
  async _send(method, path, body) {
    if (!this.baseUrl) throw new LumoError('lumo-debug is not running.');
    try {
      const response = await fetch(new URL(path, this.baseUrl), {
        method,
        headers: { Authorization: `Bearer ${this._token}`, ...(body ? { 'Content-Type': 'application/json' } : {}) },
        body: body ? JSON.stringify(body) : undefined,
        signal: this._ended.signal,
      });
      const picture = response.headers.get('content-type')?.startsWith('image/');
      const answer = picture ? Buffer.from(await response.arrayBuffer()) : await response.json().catch(() => ({}));
      return { status: response.status, ok: response.ok, answer };
    } catch (error) {
      const exit = await this._exitWithin(200);
      const why = exit ? `lumo-debug ended (exit code ${exit.code}, signal ${exit.signal})` : error.message;
      throw new LumoError(`${method} ${path} failed: ${why}.\n${this._logText()}`, { logTail: this.logTail() });
    }
  }

  async _request(method, path, body) {
    const { status, ok, answer } = await this._send(method, path, body);
    if (!ok) {
      throw await this._failure(`${method} ${path} ${body ? JSON.stringify(body) : ''}`.trim(), answer.error, status);
    }
    return answer;
  }

  // At most one screenshot for a failure, fetched without any failure handling of its own: a
  // lasting error answer cannot start another round.
  async _failureScreenshot() {
    try {
      const { ok, answer } = await this._send('GET', '/screenshot');
      if (!ok || !Buffer.isBuffer(answer)) return undefined;
      mkdirSync(this.artifactsDir, { recursive: true });
      const path = join(this.artifactsDir, `failure-${Date.now()}-${randomBytes(3).toString('hex')}.png`);
      writeFileSync(path, answer);
      return path;
    } catch {
      return undefined;
    }
  }

  // An error naming what was asked, what the endpoint said (what it looked for and what the
  // screen held), with a screenshot and the last log lines.
  async _failure(what, said, status) {
    const screenshot = await this._failureScreenshot();
    const logTail = this.logTail();
    const message = [`${what}: ${said ?? (status ? `HTTP ${status}` : 'failed')}`,
                     `Screenshot: ${screenshot ?? '(none could be taken)'}`,
                     'Last log lines:', ...logTail.map(line => `  ${line}`)].join('\n');
    return new LumoError(message, { status, screenshot, logTail });
  }

  // An action on an element: the endpoint waits up to timeoutMs for it to be there, enabled and still.
  _act(path, body, timeoutMs = this.timeoutMs) {
    return this._request('POST', path, { ...body, timeoutMs });
  }

  status() { return this._request('GET', '/status'); }

  /** The native elements a person can see, top-most screen first. */
  async screen() { return (await this._request('GET', '/screen')).elements; }

  /** Taps an element ({id}, {name}, {role, name}, or a name) or a point ({x, y}) as a finger would. */
  tap(target, { timeoutMs } = {}) {
    if (isPoint(target)) return this._request('POST', '/tap', target);
    return this._act('/tap', targetBody(target), timeoutMs);
  }

  /** Swipes as a finger from one point of the screen to another ({x, y} in points), on pages and native screens. */
  swipe(from, to, durationMs) {
    return this._request('POST', '/swipe', durationMs === undefined ? { from, to } : { from, to, durationMs });
  }

  /** Turns a wheel to a row, by its text or its index. */
  select(target, value, { timeoutMs } = {}) {
    const wheel = targetBody(target);
    return this._act('/select', typeof value === 'number' ? { ...wheel, row: value } : { ...wheel, value }, timeoutMs);
  }

  /** Types into a text field. */
  type(target, text, { timeoutMs } = {}) {
    return this._act('/type', { ...targetBody(target), text }, timeoutMs);
  }

  /** What the recorder names at a point of the screen: {kind, locator or selector, text, rect, written}. */
  locatorAt(x, y) { return this._request('POST', '/locatorAt', { x, y }); }

  /** Goes back a page, as Alt+Left does. */
  back() { return this._request('POST', '/back', {}); }

  /** Waits until an element (name, role, text) shows or goes, or until the top page's URL matches. */
  waitFor(condition, { timeoutMs = this.timeoutMs } = {}) {
    const body = targetBody(condition);
    if (body.page instanceof RegExp) body.page = body.page.source;
    return this._request('POST', '/wait', { ...body, timeoutMs });
  }

  /** Every event recorded after a sequence number (all by default). */
  async events({ after = 0 } = {}) {
    return (await this._request('GET', `/events?after=${after}`)).events.map(readableEvent);
  }

  /**
   * The next event of that type (and passing the predicate) after the last one this call returned
   * or the last reset; waits for it up to timeoutMs.
   */
  async waitForEvent(type, predicate = () => true, { timeoutMs = this.timeoutMs } = {}) {
    const deadline = Date.now() + timeoutMs;
    let after = this._cursor;
    for (;;) {
      // One long poll, answered at the next event or when the time is up.
      const waitMs = Math.max(0, deadline - Date.now());
      const { events, last } = await this._request('GET', `/events?after=${after}&timeoutMs=${waitMs}`);
      for (const event of events.map(readableEvent)) {
        if (event.type === type && predicate(event)) {
          this._cursor = event.seq;
          return event;
        }
      }
      after = Math.max(after, last);
      if (Date.now() >= deadline) {
        const seen = (await this.events({ after: this._cursor })).map(e => e.type);
        throw await this._failure(`waitForEvent('${type}')`,
          `no matching event in ${timeoutMs} ms; the events since were ${seen.length ? [...new Set(seen)].join(', ') : 'none'}`);
      }
    }
  }

  /** Writes a PNG of the simulated screen; answers the path. */
  async screenshot(path) {
    writeFileSync(path, await this._request('GET', '/screenshot'));
    return path;
  }

  setLocation(latitude, longitude) {
    return this._request('POST', '/location', latitude === null || latitude === 'off'
      ? { off: true } : { latitude, longitude });
  }

  setCamera(path) {
    return this._request('POST', '/camera', path ? { path: resolve(path) } : { none: true });
  }

  rotate(orientation) { return this._request('POST', '/orientation', { orientation }); }

  broadcast(name, { object, data } = {}) {
    return this._request('POST', '/broadcast', { name, ...(object !== undefined ? { object } : {}), ...(data ? { data } : {}) });
  }

  /** A new launch in the same process: no screens, only the start page, a fresh home. */
  async reset({ home } = {}) {
    const answer = await this._request('POST', '/reset', home ? { home: resolve(home) } : {});
    const events = await this.events({ after: this._cursor });
    const reset = events.filter(e => e.type === 'reset').at(-1);
    if (reset) this._cursor = this._pageCursor = reset.seq;
    await this._untilPage(-1, 'reset()', START_TIMEOUT_MS);
    return answer;
  }

  // Puppeteer through the endpoint's DevTools relay, behind its token.
  async _browser() {
    if (!this._connected) {
      this._connected = this._request('GET', '/json/version').then(({ webSocketDebuggerUrl }) => puppeteer.connect({
        browserWSEndpoint: webSocketDebuggerUrl, headers: { Authorization: `Bearer ${this._token}` }, defaultViewport: null,
      }));
      this._connected.catch(() => { this._connected = undefined; });
    }
    return this._connected;
  }

  /** The Puppeteer Page of a page of the stack (the top one by default), by its DevTools target. */
  async page(index) {
    const browser = await this._browser();
    const { targetId } = await this._untilPage(index, `page(${index ?? ''})`);
    // The relay tells of the target as it came; Puppeteer waits for that event, with no timer.
    const target = await browser.waitForTarget(t => t._targetId === targetId, { timeout: 0 });
    return target.page();
  }

  /** The Playwright Page of a page of the stack (the top one by default); needs playwright-core. */
  async playwrightPage(index) {
    return (await import('./playwright.js')).playwrightPage(this, index);
  }

  async _disconnect() {
    await disconnectPlaywright(this);
    if (this._connected) (await this._connected.catch(() => null))?.disconnect();
  }

  // How lumo-debug ended, when it does within the time; null when not.
  async _exitWithin(ms) {
    let timer;
    const late = new Promise(done => { timer = setTimeout(() => done(null), ms); });
    try {
      return await Promise.race([this._exit, late]);
    } finally {
      clearTimeout(timer);
    }
  }

  async _kill() {
    this.process.ref();
    await this._disconnect();
    this.process.kill('SIGKILL');
    await this._exit;
    this._removeWorkDir();
  }

  _removeWorkDir() {
    rmSync(this._workDir, { recursive: true, force: true });
    temporaryFolders.delete(this._workDir);
  }

  /** Ends lumo-debug; fails when it had ended by itself (a crash) before. */
  async close() {
    const early = await this._exitWithin(0);
    // Its end is waited for: the runner stays until then.
    this.process.ref();
    await this._disconnect();
    if (!early) {
      this.process.kill('SIGTERM');
      const ended = await this._exitWithin(5000);
      if (!ended) await this._kill();
    }
    this._removeWorkDir();
    if (early) {
      throw new LumoError(`lumo-debug had ended by itself (exit code ${early.code}, signal ${early.signal}).\n` +
                          this._logText(), { logTail: this.logTail() });
    }
  }
}

addNetwork(Lumo);
