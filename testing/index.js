// lumo-test: drives a Lumo hybrid application from a test script. launch() starts lumo-debug
// headless with its automation endpoint and the web inspector on free ports; the returned Lumo
// taps, selects and types on native screens, sets sensors, reads events, and hands out the
// Puppeteer Page of any page of the stack.
import { spawn } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { mkdtempSync, mkdirSync, rmSync, writeFileSync, existsSync, statSync, chmodSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join, dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';
import { disconnectPlaywright } from './playwright.js';

const here = dirname(fileURLToPath(import.meta.url));
const LOG_LINES_KEPT = 200;
const LOG_LINES_SHOWN = 15;
const START_TIMEOUT_MS = 30000;
const running = new Set();

// A test runner's exit, however it comes, ends every lumo-debug this process started.
function endAll() {
  for (const child of running) {
    try { child.kill('SIGKILL'); } catch { /* already gone */ }
  }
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

export function defaultExecutable() {
  if (process.env.LUMO_DEBUG) return process.env.LUMO_DEBUG;
  for (const build of ['build', 'build-release', 'build-debug']) {
    const candidate = resolve(here, '..', build, 'app', 'lumo-debug');
    if (existsSync(candidate)) return candidate;
  }
  return 'lumo-debug';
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

const sleep = ms => new Promise(done => setTimeout(done, ms));
// The losing side of a race: its timer does not keep the test process alive once the race is won.
const deadlineAfter = ms => new Promise(done => setTimeout(done, ms).unref());

/**
 * Starts lumo-debug headless and answers when the start page has loaded.
 */
export async function launch(options = {}) {
  const token = randomBytes(24).toString('base64url');
  const devtoolsPort = await freePort();
  const workDir = mkdtempSync(join(tmpdir(), 'lumo-test-'));
  const home = options.home ?? join(workDir, 'home');
  const args = ['--headless', '--automation', '0', '--remote-debugging', String(devtoolsPort), '--home', home,
                '--device', options.device ?? 'phone', ...locationArgument(options.location)];
  if (options.app) args.push('--app', resolve(options.app));
  if (options.camera) args.push('--camera', resolve(options.camera));
  args.push(...(options.args ?? []));
  const env = {
    ...process.env,
    QT_QPA_PLATFORM: 'offscreen',
    QTWEBENGINE_DISABLE_SANDBOX: '1',
    XDG_RUNTIME_DIR: runtimeDir(),
    LUMO_AUTOMATION_TOKEN: token,
    ...(options.env ?? {}),
  };
  const executable = options.executable ?? defaultExecutable();
  const child = spawn(executable, args, { env, stdio: ['pipe', 'ignore', 'pipe'] });
  running.add(child);
  const lumo = new Lumo(child, token, devtoolsPort, workDir);
  try {
    await lumo._started();
    await lumo._startPageLoaded();
  } catch (error) {
    await lumo._kill();
    throw error;
  }
  return lumo;
}

export class Lumo {
  constructor(child, token, devtoolsPort, workDir) {
    this.process = child;
    this.devtoolsPort = devtoolsPort;
    this._token = token;
    this._workDir = workDir;
    this._log = [];
    this._cursor = 0;
    this._closing = false;
    this._exit = new Promise(done => {
      child.on('exit', (code, signal) => { running.delete(child); done({ code, signal }); });
      child.on('error', error => { running.delete(child); done({ code: null, signal: null, error }); });
    });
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

  async _started() {
    if (this.baseUrl) return;
    const address = new Promise(done => { this._onAddress = done; });
    const timeout = deadlineAfter(START_TIMEOUT_MS).then(() => 'timeout');
    const outcome = await Promise.race([address, this._exit, timeout]);
    if (outcome === 'timeout' || !this.baseUrl) {
      const why = outcome === 'timeout' ? 'did not open its automation endpoint in time'
        : outcome?.error ? `could not start (${outcome.error.message})`
          : `ended at start (exit code ${outcome?.code}, signal ${outcome?.signal})`;
      throw new LumoError(`lumo-debug ${why}.\nLast log lines:\n  ${this.logTail().join('\n  ')}`,
                          { logTail: this.logTail() });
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

  async _request(method, path, body) {
    if (!this.baseUrl) throw new LumoError('lumo-debug is not running.');
    let response;
    try {
      response = await fetch(new URL(path, this.baseUrl), {
        method,
        headers: { Authorization: `Bearer ${this._token}`, ...(body ? { 'Content-Type': 'application/json' } : {}) },
        body: body ? JSON.stringify(body) : undefined,
      });
    } catch (error) {
      const exit = await Promise.race([this._exit, deadlineAfter(200).then(() => null)]);
      const why = exit ? `lumo-debug ended (exit code ${exit.code}, signal ${exit.signal})` : error.message;
      throw new LumoError(`${method} ${path} failed: ${why}.\nLast log lines:\n  ${this.logTail().join('\n  ')}`,
                          { logTail: this.logTail() });
    }
    if (response.headers.get('content-type')?.startsWith('image/')) {
      return Buffer.from(await response.arrayBuffer());
    }
    const answer = await response.json();
    if (!response.ok) {
      throw await this._failure(`${method} ${path} ${body ? JSON.stringify(body) : ''}`.trim(), answer.error,
                                response.status);
    }
    return answer;
  }

  // An error naming what was asked, what the endpoint said (what it looked for and what the
  // screen held), with a screenshot and the last log lines.
  async _failure(what, said, status) {
    let screenshot;
    try {
      const dir = join(tmpdir(), 'lumo-test-failures');
      mkdirSync(dir, { recursive: true });
      screenshot = join(dir, `failure-${Date.now()}-${randomBytes(3).toString('hex')}.png`);
      writeFileSync(screenshot, await this._request('GET', '/screenshot'));
    } catch {
      screenshot = undefined;
    }
    const logTail = this.logTail();
    const message = [`${what}: ${said ?? 'failed'}`,
                     `Screenshot: ${screenshot ?? '(none could be taken)'}`,
                     'Last log lines:', ...logTail.map(line => `  ${line}`)].join('\n');
    return new LumoError(message, { status, screenshot, logTail });
  }

  status() { return this._request('GET', '/status'); }

  /** The native elements a person can see, top-most screen first. */
  async screen() { return (await this._request('GET', '/screen')).elements; }

  /** Taps an element ({id}, {name}, {role, name}, or a name) or a point ({x, y}) as a finger would. */
  tap(target) { return this._request('POST', '/tap', typeof target === 'string' ? { name: target } : target); }

  /** Turns a wheel to a row, by its text or its index. */
  select(target, value) {
    const wheel = typeof target === 'string' ? { name: target } : target;
    return this._request('POST', '/select', typeof value === 'number' ? { ...wheel, row: value } : { ...wheel, value });
  }

  /** Types into a text field. */
  type(target, text) {
    return this._request('POST', '/type', { ...(typeof target === 'string' ? { name: target } : target), text });
  }

  /** Goes back a page, as Alt+Left does. */
  back() { return this._request('POST', '/back', {}); }

  /** Waits until an element (name, role, text) shows or goes, or until the top page's URL matches. */
  waitFor(condition, { timeoutMs } = {}) {
    const body = typeof condition === 'string' ? { name: condition } : { ...condition };
    if (body.page instanceof RegExp) body.page = body.page.source;
    if (timeoutMs !== undefined) body.timeoutMs = timeoutMs;
    return this._request('POST', '/wait', body);
  }

  /** Every event recorded after a sequence number (all by default). */
  async events({ after = 0 } = {}) {
    return (await this._request('GET', `/events?after=${after}`)).events;
  }

  /**
   * The next event of that type (and passing the predicate) after the last one this call returned
   * or the last reset; waits for it up to timeoutMs.
   */
  async waitForEvent(type, predicate = () => true, { timeoutMs = 5000 } = {}) {
    const deadline = Date.now() + timeoutMs;
    let after = this._cursor;
    for (;;) {
      const left = Math.max(0, deadline - Date.now());
      const { events, last } = await this._request('GET', `/events?after=${after}&timeoutMs=${Math.min(left, 1000)}`);
      for (const event of events) {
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
    if (!this._connected) {
      this._connected = puppeteer.connect({ browserURL: `http://127.0.0.1:${this.devtoolsPort}`, defaultViewport: null });
    }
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
          if (id === wanted.pageId) return page;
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

  async _kill() {
    await disconnectPlaywright(this);
    if (this._connected) (await this._connected.catch(() => null))?.disconnect();
    this.process.kill('SIGKILL');
    await this._exit;
    rmSync(this._workDir, { recursive: true, force: true });
  }

  /** Ends lumo-debug; fails when it had ended by itself (a crash) before. */
  async close() {
    const early = await Promise.race([this._exit, deadlineAfter(0).then(() => null)]);
    await disconnectPlaywright(this);
    if (this._connected) (await this._connected.catch(() => null))?.disconnect();
    if (!early) {
      this.process.kill('SIGTERM');
      const ended = await Promise.race([this._exit, deadlineAfter(5000).then(() => null)]);
      if (!ended) await this._kill();
    }
    rmSync(this._workDir, { recursive: true, force: true });
    if (early) {
      throw new LumoError(`lumo-debug had ended by itself (exit code ${early.code}, signal ${early.signal}).\n` +
                          `Last log lines:\n  ${this.logTail().join('\n  ')}`, { logTail: this.logTail() });
    }
  }
}
