// lumo-test: drives a Lumo hybrid application from a test script. launch() starts lumo-debug
// headless with its automation endpoint and the web inspector on free ports; the returned Lumo
// taps, selects and types on native screens, sets sensors, reads events, and hands out the
// Puppeteer Page of any page of the stack.
import { spawn } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { accessSync, constants, mkdtempSync, mkdirSync, rmSync, writeFileSync, existsSync, statSync, chmodSync }
  from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join, dirname, resolve, delimiter } from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';
import { addNetwork } from './network.js';
import { disconnectPlaywright } from './playwright.js';

const here = dirname(fileURLToPath(import.meta.url));
const LOG_LINES_KEPT = 200;
const LOG_LINES_SHOWN = 15;
const START_TIMEOUT_MS = 30000;
// How long an action waits for its target, unless the call or the launch says otherwise.
const DEFAULT_TIMEOUT_MS = 5000;
// A request's own time limit, on top of any waiting it asks the endpoint for.
const REQUEST_LIMIT_MS = 15000;
const EXECUTABLE = 'lumo-debug';
const BUILD_TREES = ['build', 'build-release', 'build-debug'];
const running = new Set();
const temporaryFolders = new Set();

// A test runner's exit, however it comes, ends every lumo-debug this process started and removes
// their temporary homes. A SIGKILL skips this: lumo-debug then sees its --parent-pipe end.
function endAll() {
  for (const child of running) {
    try { child.kill('SIGKILL'); } catch { /* already gone */ }
  }
  for (const folder of temporaryFolders) rmSync(folder, { recursive: true, force: true });
}
process.on('exit', endAll);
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

function freePort() {
  return new Promise((resolvePort, reject) => {
    const server = createServer();
    server.unref();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolvePort(port));
    });
  });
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

const PLACE_MARK = '\u2063';

// The bridge puts a console call's place before its text between two invisible marks: the event
// gets the text as the page wrote it, and the place as `source` and `line`.
function consoleEvent(event) {
  if (!event.text.startsWith(PLACE_MARK)) return event;
  const close = event.text.indexOf(PLACE_MARK, 1);
  if (close < 0) return event;
  const place = event.text.slice(1, close);
  const colon = place.lastIndexOf(':');
  const line = Number(place.slice(colon + 1));
  const placed = colon > 0 && Number.isInteger(line);
  return { ...event, text: event.text.slice(close + 1), source: placed ? place.slice(0, colon) : place,
           ...(placed ? { line } : {}) };
}

// A log line's level, named as console events name theirs: marked page and toolkit lines say it,
// the container's own lines are information.
function logEvent(event) {
  const marked = /^\[(?:page|qt) (debug|info|warning|error)[\] ]/.exec(event.text);
  return { ...event, level: marked ? marked[1] : 'info' };
}

function readableEvent(event) {
  if (event.type === 'console') return consoleEvent(event);
  if (event.type === 'log') return logEvent(event);
  return event;
}

const sleep = ms => new Promise(done => setTimeout(done, ms));
// The losing side of a race: its timer does not keep the test process alive once the race is won.
const deadlineAfter = ms => new Promise(done => setTimeout(done, ms).unref());

// The Chromium engine's inspector port opens a little after its first page has loaded (about 0.1 s): a
// refused connection is tried again until a deadline.
async function connectInspector(port, deadline = Date.now() + 10000) {
  for (;;) {
    try {
      return await puppeteer.connect({ browserURL: `http://127.0.0.1:${port}`, defaultViewport: null });
    } catch (error) {
      if (Date.now() > deadline || !/fetch failed/.test(error.message)) throw error;
      await sleep(50);
    }
  }
}

function launchArguments(options, devtoolsPort, home) {
  const args = ['--automation', '0', '--remote-debugging', String(devtoolsPort), '--home', home,
                '--device', options.device ?? 'phone', '--parent-pipe', '0', ...locationArgument(options.location)];
  if (!options.display) args.unshift('--headless');
  if (options.engine) args.push('--engine', options.engine);
  if (options.app) args.push('--app', resolve(options.app));
  if (options.camera) args.push('--camera', resolve(options.camera));
  if (options.debugButton === false) args.push('--debug-button', 'off');
  return [...args, ...(options.args ?? [])];
}

/**
 * Starts lumo-debug headless (or in a window on options.display) and answers when the start page has
 * loaded.
 */
export async function launch(options = {}) {
  const executable = findExecutable({ executable: options.executable });
  const token = randomBytes(24).toString('base64url');
  const devtoolsPort = await freePort();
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
  // Standard input stays a pipe whose end lumo-debug watches (--parent-pipe 0).
  const child = spawn(executable, launchArguments(options, devtoolsPort, home),
                      { env, stdio: ['pipe', 'ignore', 'pipe'] });
  running.add(child);
  temporaryFolders.add(workDir);
  const lumo = new Lumo(child, token, devtoolsPort, workDir, {
    timeoutMs: options.timeoutMs ?? DEFAULT_TIMEOUT_MS,
    artifactsDir: resolve(options.artifactsDir ?? 'lumo-test-artifacts'),
  });
  try {
    await lumo._started();
    await lumo._startPageLoaded();
  } catch (error) {
    await lumo._kill();
    throw error;
  }
  return lumo;
}

// A request body naming an element: a name alone, or the target as given.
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
    // Nothing is written to lumo-debug's standard input; a closed pipe is no error of the test's.
    child.stdin.on('error', () => {});
    let rest = '';
    child.stderr.setEncoding('utf8');
    child.stderr.on('data', chunk => {
      const lines = (rest + chunk).split('\n');
      rest = lines.pop();
      for (const line of lines) this._logLine(line);
    });
  }

  _logLine(line) {
    const match = /^Automation: (http:\/\/127\.0\.0\.1:\d+\/) token /.exec(line);
    if (match && !this.baseUrl) {
      this.baseUrl = match[1];
      this._onAddress?.();
      return;
    }
    this._log.push(line);
    if (this._log.length > LOG_LINES_KEPT) this._log.shift();
  }

  /** The last lines lumo-debug wrote to its log. */
  logTail(count = LOG_LINES_SHOWN) {
    return this._log.slice(-count);
  }

  _logText() {
    return `Last log lines:\n  ${this.logTail().join('\n  ')}`;
  }

  async _started() {
    if (this.baseUrl) return;
    const address = new Promise(done => { this._onAddress = done; });
    const timeout = deadlineAfter(START_TIMEOUT_MS).then(() => 'timeout');
    const outcome = await Promise.race([address, this._exit, timeout]);
    if (outcome === 'timeout' || !this.baseUrl) {
      const why = outcome === 'timeout' ? 'did not open its automation endpoint in time'
        : outcome?.error ? `could not start (${outcome.error.message})`
          : `ended at start (exit code ${outcome?.code}, signal ${outcome?.signal})`;
      throw new LumoError(`lumo-debug ${why}.\n${this._logText()}`, { logTail: this.logTail() });
    }
  }

  async _startPageLoaded(timeoutMs = START_TIMEOUT_MS) {
    const deadline = Date.now() + timeoutMs;
    for (;;) {
      const status = await this.status();
      const top = status.pages.at(-1);
      if (top && top.pageId && top.url && !top.loading) return status;
      if (Date.now() > deadline) throw await this._failure(`The start page did not load in ${timeoutMs} ms`);
      await sleep(15);
    }
  }

  // One exchange with the endpoint, within its time limit; answers the status and the body (JSON,
  // or the bytes of a picture). Only a request that got no answer throws here.
  async _send(method, path, body, waitMs = 0) {
    if (!this.baseUrl) throw new LumoError('lumo-debug is not running.');
    const limitMs = waitMs + REQUEST_LIMIT_MS;
    try {
      const response = await fetch(new URL(path, this.baseUrl), {
        method,
        headers: { Authorization: `Bearer ${this._token}`, ...(body ? { 'Content-Type': 'application/json' } : {}) },
        body: body ? JSON.stringify(body) : undefined,
        signal: AbortSignal.timeout(limitMs),
      });
      const picture = response.headers.get('content-type')?.startsWith('image/');
      const answer = picture ? Buffer.from(await response.arrayBuffer()) : await response.json().catch(() => ({}));
      return { status: response.status, ok: response.ok, answer };
    } catch (error) {
      const exit = await Promise.race([this._exit, deadlineAfter(200).then(() => null)]);
      const why = exit ? `lumo-debug ended (exit code ${exit.code}, signal ${exit.signal})`
        : error.name === 'TimeoutError' ? `no answer in ${limitMs} ms` : error.message;
      throw new LumoError(`${method} ${path} failed: ${why}.\n${this._logText()}`, { logTail: this.logTail() });
    }
  }

  async _request(method, path, body, waitMs = 0) {
    const { status, ok, answer } = await this._send(method, path, body, waitMs);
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
    return this._request('POST', path, { ...body, timeoutMs }, timeoutMs);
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
    return this._request('POST', '/wait', { ...body, timeoutMs }, timeoutMs);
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
      const pollMs = Math.min(Math.max(0, deadline - Date.now()), 1000);
      const { events, last } = await this._request('GET', `/events?after=${after}&timeoutMs=${pollMs}`, undefined, pollMs);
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
    if (reset) this._cursor = reset.seq;
    await this._startPageLoaded();
    return answer;
  }

  async _browser() {
    if (!this._connected) this._connected = connectInspector(this.devtoolsPort);
    return this._connected;
  }

  /** The Puppeteer Page of a page of the stack (the top one by default), matched by its pageId. */
  async page(index) {
    const deadline = Date.now() + 10000;
    const browser = await this._browser();
    for (;;) {
      const { pages } = await this.status();
      const wanted = pages.at(index ?? -1);
      if (!wanted) throw await this._failure(`page(${index})`, `the stack holds ${pages.length} pages`);
      const seen = [];
      if (wanted.pageId) {
        for (const target of browser.targets().filter(t => t.type() === 'page')) {
          const page = await target.page();
          const id = await Promise.race([
            page?.evaluate(() => window.lumo && window.lumo.pageId).catch(error => `(${error.message})`),
            deadlineAfter(1000).then(() => '(no answer)')]);
          if (id === wanted.pageId) {
            // A page is handed over once its own document is parsed (not the blank one a web view
            // starts on), so a test can click at once.
            await page.waitForFunction(() => location.protocol !== 'about:' && document.readyState !== 'loading',
                                       { timeout: Math.max(1000, deadline - Date.now()), polling: 20 }).catch(() => {});
            return page;
          }
          seen.push(`${target.url()} ${id}`);
        }
      }
      if (Date.now() > deadline) {
        throw await this._failure(`page(${index})`,
          `no web page has the pageId ${wanted.pageId}; the web pages are ${seen.join(', ') || 'none'}`);
      }
      await sleep(30);
    }
  }

  /** The Playwright Page of a page of the stack (the top one by default); needs playwright-core. */
  async playwrightPage(index) {
    return (await import('./playwright.js')).playwrightPage(this, index);
  }

  async _disconnect() {
    await disconnectPlaywright(this);
    if (this._connected) (await this._connected.catch(() => null))?.disconnect();
  }

  async _kill() {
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
    const early = await Promise.race([this._exit, deadlineAfter(0).then(() => null)]);
    await this._disconnect();
    if (!early) {
      this.process.kill('SIGTERM');
      const ended = await Promise.race([this._exit, deadlineAfter(5000).then(() => null)]);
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
