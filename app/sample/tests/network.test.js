import { test, before, after, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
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
