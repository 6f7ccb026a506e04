import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launch } from 'lumo-test';
import { startDevServer } from '../fixtures/dev-server/server.js';

let server, lumo;
before(async () => {
  server = await startDevServer({ 'greeting.js': "export const greeting = 'hello';" });
  lumo = await launch({ args: ['--start-page', server.url] });  // container.xml allows 127.0.0.1
});
after(async () => { await lumo?.close(); await server?.close(); });

test('a changed module is hot-replaced in the page, and the bridge still answers', async () => {
  const page = await lumo.page();
  await page.waitForFunction(() => document.querySelector('#app').textContent === 'hello');
  await server.write('greeting.js', "export const greeting = 'hello again';");
  await page.waitForFunction(() => document.querySelector('#app').textContent === 'hello again');
  assert.equal(await page.evaluate(() => window.loads), 1);  // replaced, not reloaded
  assert.match(await page.evaluate(() => lumo.call('Page', 'getCurrentUri')), /^http:\/\/127\.0\.0\.1:/);
});
