// A stock Vite build (the vanilla template, Vite 5's default settings: base '/', its default target)
// in fixtures/vite-vanilla/www runs as built and fits the phone's 375-point screen.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { fileURLToPath } from 'node:url';
import { launch } from './support.js';

let lumo;
before(async () => { lumo = await launch({ app: fileURLToPath(new URL('fixtures/vite-vanilla/', import.meta.url)) }); });
after(() => lumo?.close());

test('the page is laid out at the screen width, with nothing wider', async () => {
  const page = await lumo.page();
  await page.waitForFunction(() => document.querySelector('#counter')?.textContent === 'count is 0', { timeout: 5000 });
  assert.deepEqual(await page.evaluate(() => ({
    innerWidth, clientWidth: document.documentElement.clientWidth, scrollWidth: document.documentElement.scrollWidth,
  })), { innerWidth: 375, clientWidth: 375, scrollWidth: 375 });
});

test('its button counts a tap', async () => {
  await lumo.tap({ x: 187, y: await (await lumo.page()).$eval('#counter', button => {
    const box = button.getBoundingClientRect();
    return 20 + box.top + box.height / 2;
  }) });
  await (await lumo.page()).waitForFunction(() => document.querySelector('#counter').textContent === 'count is 1',
                                            { timeout: 5000 });
});
