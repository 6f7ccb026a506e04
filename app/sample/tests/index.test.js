import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launch } from './support.js';

let lumo;
before(async () => { lumo = await launch(); });
after(() => lumo?.close());

test('the start page answers through the bridge', async () => {
  const page = await lumo.page();
  await page.waitForFunction(() => !/waiting/.test(document.querySelector('#bridge-status').textContent),
                             { timeout: 5000 });
  assert.equal(await page.evaluate(() => typeof lumo.pageId), 'string');
});

test('the debug menu lists its rows', async () => {
  await lumo.tap({ role: 'debugButton' , name: 'Debug' });
  await lumo.waitFor({ role: 'menuItem' });
  const rows = (await lumo.screen()).filter(element => element.role === 'menuItem').map(element => element.name);
  assert.deepEqual(rows, ['示例页面', '刷新页面', '扫描二维码']);
  await lumo.tap({ role: 'menuItem', name: '扫描二维码' });
  await lumo.waitFor({ role: 'text', name: '扫一扫' });
});
