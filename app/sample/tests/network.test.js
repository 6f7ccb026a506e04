import { test, before, after, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchDemo, textHolds } from './support.js';

let lumo;
let server;
let base;
const seen = [];

before(async () => {
  server = createServer((request, response) => {
    seen.push(request.url);
    if (request.url.startsWith('/v2')) {
      response.end('access_token:token-123\nservice_ticket:ST-1\n');
      return;
    }
    response.setHeader('Content-Type', 'application/json');
    response.end(JSON.stringify({ method: request.method, url: request.url }));
  });
  await new Promise(done => server.listen(0, '127.0.0.1', done));
  base = `http://127.0.0.1:${server.address().port}`;
  lumo = await launchDemo('network');
});
after(async () => { await lumo?.close(); server?.close(); });
beforeEach(() => lumo.reset());

const fill = (page, selector, value) => page.$eval(selector, (element, v) => { element.value = v; }, value);

test('an HTTP request reaches the local server and its answer shows in the page', async () => {
  const page = await lumo.page();
  await fill(page, '#request-url', `${base}/items`);
  await page.click('#request-send');
  assert.equal(await textHolds(page, '#request-code', '200'), '200');
  const answer = JSON.parse(await page.$eval('#request-output', e => e.textContent));
  assert.equal(answer.method, 'GET');
  assert.match(answer.url, /^\/items\?.*name=a(\+|%20)b/);
});

test('sign-on against the local server answers its fields', async () => {
  const page = await lumo.page();
  await fill(page, '#sso-username', 'alice');
  await fill(page, '#sso-password', 'secret');
  await fill(page, '#sso-server', base);
  await page.click('#sso-login');
  assert.match(await textHolds(page, '#sso-output', 'Signed on'), /token-123/);
  assert.ok(seen.some(url => url.startsWith('/v2?') && url.includes('username=alice')));
});

const USERS = 'https://api.example.test/users';
const sleep = ms => new Promise(done => setTimeout(done, ms));
const listed = page => page.$$eval('#users-list li', items => items.map(item => item.textContent));

test('the users list comes from a routed answer, with no network at all', async () => {
  await lumo.setNetwork({ offline: true });
  await lumo.route(USERS, { json: [{ name: 'Ada' }, { name: 'Grace' }] });
  const page = await lumo.page();
  await page.click('#users-load');
  await page.waitForSelector('#users-list li', { timeout: 5000 });
  assert.deepEqual(await listed(page), ['Ada', 'Grace']);
  const request = await lumo.waitForRequest(USERS);
  assert.equal(request.plugin, 'HttpRequest');
  assert.equal(request.action, 'ajax');
});

for (const [answer, message] of [
  [{ abort: 'offline' }, 'You are offline.'],
  [{ abort: 'timedOut' }, 'The server did not answer in time.'],
  [{ status: 500, body: 'down' }, 'The server had a problem (500).'],
]) {
  test(`a failed load tells the user: ${message}`, async () => {
    await lumo.route(USERS, answer);
    const page = await lumo.page();
    await page.click('#users-load');
    assert.match(await textHolds(page, '#users-message', message), /./);
    assert.deepEqual(await listed(page), []);
  });
}

test('a held request shows the spinner until it is answered 2 s later', async () => {
  const page = await lumo.page();
  const spinnerShown = () => page.$eval('#users-spinner', element => !element.hidden);
  const seen = [];
  await lumo.route(USERS, async () => {
    seen.push(await spinnerShown());
    await sleep(2000);
    seen.push(await spinnerShown());
    return { json: [{ name: 'Linus' }] };
  });
  await page.click('#users-load');
  await page.waitForSelector('#users-list li', { timeout: 10000 });
  assert.deepEqual(seen, [true, true]);
  assert.equal(await spinnerShown(), false);
  assert.deepEqual(await listed(page), ['Linus']);
});

test('--har writes the native traffic as HAR 1.2 when lumo-debug ends', async () => {
  const dir = mkdtempSync(join(tmpdir(), 'lumo-har-'));
  const file = join(dir, 'network.har');
  const recorded = await launchDemo('network', { args: ['--har', file] });
  try {
    await recorded.route(USERS, { json: [{ name: 'Ada' }] });
    const page = await recorded.page();
    await page.click('#users-load');
    await recorded.waitForResponse(USERS);
  } finally {
    await recorded.close();
  }
  const { log } = JSON.parse(readFileSync(file, 'utf8'));
  rmSync(dir, { recursive: true, force: true });
  assert.equal(log.version, '1.2');
  const [entry] = log.entries;
  for (const [object, names] of [
    [log, ['version', 'creator', 'entries']],
    [entry, ['startedDateTime', 'time', 'request', 'response', 'cache', 'timings']],
    [entry.request, ['method', 'url', 'httpVersion', 'cookies', 'headers', 'queryString', 'headersSize', 'bodySize']],
    [entry.response, ['status', 'statusText', 'httpVersion', 'cookies', 'headers', 'content', 'redirectURL', 'headersSize', 'bodySize']],
    [entry.timings, ['send', 'wait', 'receive']],
  ]) {
    for (const name of names) assert.ok(name in object, `HAR lacks ${name}`);
  }
  assert.match(entry.request.url, /^https:\/\/api\.example\.test\/users/);
  assert.equal(entry.response.status, 200);
  assert.equal(entry.response.content.text, '[{"name":"Ada"}]');
});

test("one route answers the page's own requests too, and offline reaches the page", async () => {
  // The page's origin is a file: a server would have to allow it, and so does the route.
  await lumo.route('**/page-data', { json: { side: 'page' }, headers: { 'Access-Control-Allow-Origin': '*' } });
  const page = await lumo.page();
  const fetched = await page.evaluate(() => fetch('https://api.example.test/page-data').then(r => r.json()));
  assert.deepEqual(fetched, { side: 'page' });
  await lumo.setNetwork({ offline: true });
  assert.equal(await page.evaluate(() => navigator.onLine), false);
});
