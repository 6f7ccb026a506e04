import { test, before, after, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { launchDemo, textHolds } from './support.js';

let lumo;
before(async () => { lumo = await launchDemo('storage'); });
after(() => lumo?.close());
beforeEach(() => lumo.reset());

test('a map keeps a value, and a reset starts with an empty home', async () => {
  let page = await lumo.page();
  await page.click('#map-set');
  await page.click('#map-read');
  assert.match(await textHolds(page, '#map-output', 'greeting'), /你好/);
  await lumo.reset();
  page = await lumo.page();
  await page.click('#map-read');
  await page.waitForFunction(() => document.querySelector('#map-output').textContent !== '', { timeout: 5000 });
  assert.doesNotMatch(await page.$eval('#map-output', e => e.textContent), /greeting/);
});

test('a text file is written and read back in the home', async () => {
  const { app } = await lumo.status();
  const page = await lumo.page();
  const path = join(app.home, 'Documents', 'note.txt');
  await page.$eval('#file-path', (element, v) => { element.value = v; }, path);
  await page.click('#file-write');
  assert.equal(await textHolds(page, '#file-output', 'ok'), 'ok');
  await page.click('#file-read');
  assert.equal(await textHolds(page, '#file-output', '存储示例'), 'Written by the storage demo. 存储示例。');
});
