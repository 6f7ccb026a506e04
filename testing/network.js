// lumo-test's network part: routes, recorded traffic and network conditions. One route covers the
// native HTTP client (through the automation endpoint) and the pages' own requests (through each
// page's request interception, applied as its page appears).
import { writeFileSync } from 'node:fs';

const ABORT_REASONS = { failed: 'failed', timedOut: 'timedout', offline: 'internetdisconnected', refused: 'connectionrefused' };
const HELD_POLL_MS = 1000;

// The endpoint's form of a pattern: a glob as is, a RegExp as /source/ or /source/i.
function patternText(url) {
  if (url instanceof RegExp) return `/${url.source}/${url.flags.includes('i') ? 'i' : ''}`;
  if (typeof url !== 'string' || !url) throw new TypeError('route: url must be a glob or a RegExp');
  return url;
}

function globToRegExp(glob) {
  let source = '';
  for (let i = 0; i < glob.length; ++i) {
    if (glob.startsWith('**', i)) { source += '.*'; ++i; } else if (glob[i] === '*') source += '[^/]*';
    else source += glob[i].replace(/[.+?^${}()|[\]\\]/g, '\\$&');
  }
  return new RegExp(`^${source}$`);
}

// Matches as the endpoint does: a glob without "?" ignores the query and fragment.
function urlMatcher(url) {
  if (url instanceof RegExp) return text => url.test(text);
  const expression = globToRegExp(url);
  const withoutQuery = !url.includes('?');
  return text => expression.test(withoutQuery ? text.replace(/[?#].*$/, '') : text);
}

// A response as the endpoint takes it: an object body becomes JSON.
function responseBody(response) {
  const { status, headers, body, bodyBase64, file, delayMs, json } = response;
  const answer = {};
  if (status !== undefined) answer.status = status;
  if (delayMs !== undefined) answer.delayMs = delayMs;
  answer.headers = { ...(headers ?? {}) };
  const value = json ?? body;
  if (value !== undefined && typeof value !== 'string') {
    answer.body = JSON.stringify(value);
    if (!Object.keys(answer.headers).some(name => name.toLowerCase() === 'content-type')) {
      answer.headers['Content-Type'] = 'application/json';
    }
  } else if (value !== undefined) answer.body = value;
  if (bodyBase64 !== undefined) answer.bodyBase64 = bodyBase64;
  if (file !== undefined) answer.file = file;
  return answer;
}

function requestMatcher(urlOrPredicate) {
  if (typeof urlOrPredicate === 'function') return urlOrPredicate;
  const matches = urlMatcher(urlOrPredicate);
  return event => matches(event.url);
}

class NetworkState {
  constructor(lumo) {
    this.lumo = lumo;
    this.routes = [];
    this.conditions = null;
    this.pages = new Set();
    this.heldCursor = 0;
    this.polling = null;
  }

  clear() {
    this.routes = [];
    this.conditions = null;
  }

  hasHandlers() { return this.routes.some(route => typeof route.handler === 'function'); }

  // Answers the held native requests of function routes, as they come.
  startPolling() {
    if (this.polling) return;
    this.polling = (async () => {
      while (this.hasHandlers() && !this.lumo._closing) {
        let answer;
        try {
          answer = await this.lumo._request('GET', `/events?after=${this.heldCursor}&timeoutMs=${HELD_POLL_MS}`);
        } catch {
          break;
        }
        this.heldCursor = Math.max(this.heldCursor, answer.last);
        const requests = new Map(answer.events.filter(e => e.type === 'request').map(e => [e.id, e]));
        for (const held of answer.events.filter(e => e.type === 'requestHeld')) {
          const route = this.routes.find(r => r.id === held.route);
          if (route) this.answerHeld(route, { ...requests.get(held.id), ...held }).catch(() => {});
        }
      }
      this.polling = null;
    })();
  }

  async answerHeld(route, request) {
    let decided = null;
    const control = {
      continue: () => { decided = { continue: true }; },
      abort: (reason = 'failed') => { decided = { abort: reason }; },
      fulfill: response => { decided = { response: responseBody(response) }; },
    };
    const returned = await route.handler({ ...request, side: 'native' }, control);
    if (!decided) decided = returned ? { response: responseBody(returned) } : { continue: true };
    await this.lumo._request('POST', `/request/${request.id}`, decided);
  }

  // Page requests: every page gets interception once; routes are looked up at each request.
  async applyToPages() {
    if (!this.routes.length && !this.conditions) return;
    const browser = await this.lumo._browser();
    if (!this.watchingTargets) {
      this.watchingTargets = true;
      browser.on('targetcreated', target => { if (target.type() === 'page') this.applyToTarget(target).catch(() => {}); });
    }
    await Promise.all(browser.targets().filter(t => t.type() === 'page').map(t => this.applyToTarget(t).catch(() => {})));
  }

  async applyToTarget(target) {
    if (!this.routes.length && !this.conditions) return;
    const page = await target.page();
    if (!page) return;
    if (this.routes.length && !this.pages.has(page)) {
      this.pages.add(page);
      // The listener comes first: a request paused before it would wait for ever.
      page.on('request', request => this.onPageRequest(request).catch(() => {}));
      await page.setRequestInterception(true);
    }
    if (this.conditions) await this.emulate(page);
  }

  // Before a reset: the pages that stay (the spare one) load the new start page untouched.
  async releasePages() {
    const pages = [...this.pages];
    this.pages.clear();
    await Promise.all(pages.map(async page => {
      await page.setRequestInterception(false).catch(() => {});
      await page.setOfflineMode(false).catch(() => {});
      await page.emulateNetworkConditions(null).catch(() => {});
    }));
  }

  async emulate(page) {
    const { offline = false, latencyMs = 0, downloadKbps = 0, uploadKbps = 0 } = this.conditions;
    await page.setOfflineMode(offline);
    await page.emulateNetworkConditions(latencyMs || downloadKbps || uploadKbps ? {
      latency: latencyMs,
      download: downloadKbps ? downloadKbps * 1000 / 8 : -1,
      upload: uploadKbps ? uploadKbps * 1000 / 8 : -1,
    } : null);
  }

  async onPageRequest(request) {
    if (request.interceptResolutionState().action === 'disabled' || request.isInterceptResolutionHandled()) return;
    const route = this.routes.find(r => r.matches(request.url()) &&
      (!r.method || r.method === '*' || r.method.toUpperCase() === request.method()) && r.timesLeft !== 0);
    if (!route) return request.continue();
    if (route.timesLeft !== undefined) route.timesLeft -= 1;
    let decided = route.handler === undefined ? route.fixed : null;
    if (typeof route.handler === 'function') {
      const control = {
        continue: () => { decided = { continue: true }; },
        abort: (reason = 'failed') => { decided = { abort: reason }; },
        fulfill: response => { decided = { response: responseBody(response) }; },
      };
      const returned = await route.handler({ url: request.url(), method: request.method(), headers: request.headers(),
                                             body: request.postData(), side: 'page' }, control);
      if (!decided) decided = returned ? { response: responseBody(returned) } : { continue: true };
    }
    if (decided.continue) return request.continue();
    if (decided.abort) return request.abort(ABORT_REASONS[decided.abort] ?? 'failed');
    const { status = 200, headers = {}, body, bodyBase64, delayMs } = decided.response;
    if (delayMs) await new Promise(done => setTimeout(done, delayMs));
    return request.respond({ status, headers, body: bodyBase64 !== undefined ? Buffer.from(bodyBase64, 'base64') : body ?? '' });
  }
}

function network(lumo) {
  lumo._network ??= new NetworkState(lumo);
  return lumo._network;
}

export const networkMethods = {
  /**
   * Routes native and page requests whose URL matches (a glob or a RegExp): a response object
   * ({status, headers, body | json | bodyBase64 | file, delayMs}), {abort: reason}, or a function
   * (request, route) that returns a response or calls route.continue(), route.abort(reason) or
   * route.fulfill(response).
   */
  async route(url, handlerOrResponse, { method, times } = {}) {
    const state = network(this);
    const body = { url: patternText(url) };
    if (method) body.method = method;
    if (times !== undefined) body.times = times;
    let fixed;
    if (typeof handlerOrResponse === 'function') body.hold = true;
    else if (handlerOrResponse?.abort) { body.abort = handlerOrResponse.abort; fixed = { abort: handlerOrResponse.abort }; }
    else if (handlerOrResponse?.hold) body.hold = true;
    else { body.response = responseBody(handlerOrResponse ?? {}); fixed = { response: body.response }; }
    // The cursor is taken before the route exists, so no request it holds is missed.
    if (body.hold && typeof handlerOrResponse === 'function' && !state.polling) {
      state.heldCursor = (await this._request('GET', '/events?after=0')).last;
    }
    const made = await this._request('POST', '/route', body);
    const route = { id: made.id, matches: urlMatcher(url), method, timesLeft: times, fixed,
                    handler: typeof handlerOrResponse === 'function' ? handlerOrResponse : undefined };
    state.routes.push(route);
    if (route.handler) state.startPolling();
    if (!handlerOrResponse?.hold) await state.applyToPages();
    return { id: made.id, remove: () => this.unroute(made.id) };
  },

  async unroute(id) {
    const state = network(this);
    state.routes = state.routes.filter(route => route.id !== id);
    return this._request('DELETE', `/route/${id}`);
  },

  async unrouteAll() {
    network(this).routes = [];
    return this._request('DELETE', '/routes');
  },

  /** Answers a held native request: {response}, {continue: true} or {abort: reason}. */
  answerRequest(id, answer) { return this._request('POST', `/request/${id}`, answer); },

  /** The next native request whose URL matches (glob, RegExp) or that passes the predicate. */
  waitForRequest(urlOrPredicate, options) {
    return this.waitForEvent('request', requestMatcher(urlOrPredicate), options);
  },

  waitForResponse(urlOrPredicate, options) {
    return this.waitForEvent('response', requestMatcher(urlOrPredicate), options);
  },

  /** Every native request recorded since the launch, oldest first. */
  async requests() {
    return (await this.events()).filter(event => event.type === 'request');
  },

  /** Network conditions for native requests and every page: {offline, latencyMs, downloadKbps, uploadKbps}. */
  async setNetwork(conditions) {
    const state = network(this);
    const answer = await this._request('POST', '/network', conditions);
    state.conditions = answer;
    await state.applyToPages();
    return answer;
  },

  /** Writes the native traffic so far as a HAR 1.2 file; answers the path. */
  async har(path) {
    writeFileSync(path, JSON.stringify(await this._request('GET', '/har'), null, 2));
    return path;
  },
};

/** Adds the network methods to the client class; routes and conditions go with reset(). */
export function addNetwork(LumoClass) {
  Object.assign(LumoClass.prototype, networkMethods);
  const reset = LumoClass.prototype.reset;
  LumoClass.prototype.reset = async function resetWithNetwork(...args) {
    const state = this._network;
    if (state) {
      state.clear();
      await state.releasePages();
    }
    const answer = await reset.apply(this, args);
    if (state) {
      const launched = await this._request('GET', '/network');
      const plain = !launched.offline && !launched.latencyMs && !launched.downloadKbps && !launched.uploadKbps;
      state.conditions = plain ? null : launched;
      await state.applyToPages();
    }
    return answer;
  };
}
