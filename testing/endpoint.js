// The HTTP side of a Lumo: requests to lumo-debug's automation endpoint behind its token, and the
// errors of the ones that fail, with a screenshot and the last log lines.
import { randomBytes } from 'node:crypto';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { setMaxListeners } from 'node:events';
import { LumoError } from './error.js';

export class AutomationEndpoint {
  constructor(lumoDebug, token, artifactsDir) {
    this._lumoDebug = lumoDebug;
    this._token = token;
    this._artifactsDir = artifactsDir;
    // Every request fails at once when lumo-debug ends.
    this._ended = new AbortController();
    setMaxListeners(0, this._ended.signal);
    lumoDebug.exit.then(() => this._ended.abort());
  }

  // One exchange with the endpoint; answers the status and the body (JSON, or the bytes of a
  // picture). The endpoint answers within its own time limits (a wait within the timeoutMs it was
  // given), and a request fails as soon as lumo-debug ends, so no timer of the client's runs.
  // Only a request that got no answer throws here.
  async send(method, path, body) {
    if (!this._lumoDebug.baseUrl) throw new LumoError('lumo-debug is not running.');
    try {
      const response = await fetch(new URL(path, this._lumoDebug.baseUrl), {
        method,
        headers: { Authorization: `Bearer ${this._token}`, ...(body ? { 'Content-Type': 'application/json' } : {}) },
        body: body ? JSON.stringify(body) : undefined,
        signal: this._ended.signal,
      });
      const picture = response.headers.get('content-type')?.startsWith('image/');
      const answer = picture ? Buffer.from(await response.arrayBuffer()) : await response.json().catch(() => ({}));
      return { status: response.status, ok: response.ok, answer };
    } catch (error) {
      const exit = await this._lumoDebug.exitWithin(200);
      const why = exit ? `lumo-debug ended (exit code ${exit.code}, signal ${exit.signal})` : error.message;
      throw new LumoError(`${method} ${path} failed: ${why}.\n${this._lumoDebug.logText()}`, { logTail: this._lumoDebug.logTail() });
    }
  }

  async request(method, path, body) {
    const { status, ok, answer } = await this.send(method, path, body);
    if (!ok) {
      throw await this.failure(`${method} ${path} ${body ? JSON.stringify(body) : ''}`.trim(), answer.error, status);
    }
    return answer;
  }

  // At most one screenshot for a failure, fetched without any failure handling of its own: a
  // lasting error answer cannot start another round.
  async _failureScreenshot() {
    try {
      const { ok, answer } = await this.send('GET', '/screenshot');
      if (!ok || !Buffer.isBuffer(answer)) return undefined;
      mkdirSync(this._artifactsDir(), { recursive: true });
      const path = join(this._artifactsDir(), `failure-${Date.now()}-${randomBytes(3).toString('hex')}.png`);
      writeFileSync(path, answer);
      return path;
    } catch {
      return undefined;
    }
  }

  // An error naming what was asked, what the endpoint said (what it looked for and what the
  // screen held), with a screenshot and the last log lines.
  async failure(what, said, status) {
    const screenshot = await this._failureScreenshot();
    const logTail = this._lumoDebug.logTail();
    const message = [`${what}: ${said ?? (status ? `HTTP ${status}` : 'failed')}`,
                     `Screenshot: ${screenshot ?? '(none could be taken)'}`,
                     'Last log lines:', ...logTail.map(line => `  ${line}`)].join('\n');
    return new LumoError(message, { status, screenshot, logTail });
  }
}
