// lumo-test: drives a Lumo hybrid application from a test script. launch() starts lumo-debug
// headless with its automation endpoint on a free port; the returned Lumo taps, selects and types on
// native screens, sets sensors, reads events, and hands out the Puppeteer Page of any page of the
// stack, through the endpoint's DevTools relay and behind its token. While it waits, the client runs
// no timer: it waits on the endpoint's long polls and on lumo-debug's own pipe.
import { writeFileSync } from 'node:fs';
import { resolve } from 'node:path';
import puppeteer from 'puppeteer-core';
import { addNetwork } from './network.js';
import { disconnectPlaywright } from './playwright.js';
import { engineOf } from './playwright-version.js';
import { LumoError } from './error.js';
import { LumoDebugProcess, START_TIMEOUT_MS, spawnLumoDebug } from './process.js';
import { AutomationEndpoint } from './endpoint.js';

export { LumoError } from './error.js';
export { findExecutable, defaultExecutable } from './process.js';

// How long an action waits for its target, unless the call or the launch says otherwise.
const DEFAULT_TIMEOUT_MS = 5000;
// How long page() and playwrightPage() wait for a page's document.
const PAGE_TIMEOUT_MS = 10000;
// The events after which the page stack may have changed.
const PAGE_EVENTS = new Set(['pageLoaded', 'pagePushed', 'pagePopped', 'reset']);

// A log line's level, named as console events name theirs: marked page and toolkit lines say it,
// the container's own lines are information.
function logEvent(event) {
  const marked = /^\[(?:page|qt) (debug|info|warning|error)[\] ]/.exec(event.text);
  return { ...event, level: marked ? marked[1] : 'info' };
}

function readableEvent(event) {
  return event.type === 'log' ? logEvent(event) : event;
}

/**
 * Starts lumo-debug headless (or in a window on options.display) and answers when the start page has
 * loaded and can be reached through the DevTools relay.
 */
export async function launch(options = {}) {
  const { child, token, workDir, devtoolsPort } = spawnLumoDebug(options);
  const lumo = new Lumo(child, token, devtoolsPort, workDir, {
    engine: engineOf(options),
    timeoutMs: options.timeoutMs ?? DEFAULT_TIMEOUT_MS,
    artifactsDir: resolve(options.artifactsDir ?? 'lumo-test-artifacts'),
  });
  try {
    await lumo._lumoDebug.started();
    await lumo._untilPage(-1, 'launch()', START_TIMEOUT_MS);
  } catch (error) {
    await lumo._kill();
    throw error;
  }
  lumo._lumoDebug.letRunnerEnd();
  return lumo;
}

// A request body naming an element: a name alone, or the target as given.
const targetBody = target => (typeof target === 'string' ? { name: target } : { ...target });
const isPoint = target => typeof target === 'object' && ('x' in target || 'y' in target);

export class Lumo {
  constructor(child, token, devtoolsPort, workDir, { engine = 'qtwebengine', timeoutMs = DEFAULT_TIMEOUT_MS, artifactsDir } = {}) {
    this.process = child;
    /** The engine the pages run in: 'qtwebengine' or 'chromium'. */
    this.engine = engine;
    this.devtoolsPort = devtoolsPort;
    this.timeoutMs = timeoutMs;
    this.artifactsDir = artifactsDir ?? resolve('lumo-test-artifacts');
    this._token = token;
    this._lumoDebug = new LumoDebugProcess(child, workDir);
    this._endpoint = new AutomationEndpoint(this._lumoDebug, token, () => this.artifactsDir);
    this._cursor = 0;
  }

  /** The automation endpoint's address, once lumo-debug has told it. */
  get baseUrl() {
    return this._lumoDebug.baseUrl;
  }

  /** The last lines lumo-debug wrote to its log. */
  logTail(count) {
    return this._lumoDebug.logTail(count);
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

  _request(method, path, body) {
    return this._endpoint.request(method, path, body);
  }

  _failure(what, said, status) {
    return this._endpoint.failure(what, said, status);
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

  async _kill() {
    this._lumoDebug.keepRunner();
    await this._disconnect();
    await this._lumoDebug.kill();
  }

  /** Ends lumo-debug; fails when it had ended by itself (a crash) before. */
  async close() {
    const early = await this._lumoDebug.exitWithin(0);
    this._lumoDebug.keepRunner();
    await this._disconnect();
    if (!early) {
      await this._lumoDebug.terminate();
      return;
    }
    this._lumoDebug.removeWorkDir();
    throw new LumoError(`lumo-debug had ended by itself (exit code ${early.code}, signal ${early.signal}).\n` +
                        this._lumoDebug.logText(), { logTail: this.logTail() });
  }
}

addNetwork(Lumo);
