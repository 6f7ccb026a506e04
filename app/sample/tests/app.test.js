import { test, before, after, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { launchDemo, textHolds } from './support.js';

let lumo;
before(async () => { lumo = await launchDemo('app'); });
after(() => lumo?.close());
beforeEach(() => lumo.reset());

test('a hint shows for a while and goes by itself', async () => {
  await (await lumo.page()).click('#hint');
  await lumo.waitFor({ role: 'overlay', name: '已保存 · Saved' });
  await lumo.waitFor({ role: 'overlay', gone: true }, { timeoutMs: 10000 });
});

test('blocking progress shows an overlay until stopped', async () => {
  const page = await lumo.page();
  await page.click('#progress-blocking');
  await lumo.waitFor({ role: 'overlay', name: '加载中…' });
  await page.evaluate(() => lumo.exec('ExtendApp', 'progressStop', []));
  await lumo.waitFor({ role: 'overlay', gone: true });
});

test('a finger reaches the page through a non-blocking progress, not through a blocking one', async () => {
  const page = await lumo.page();
  const taps = () => page.$eval('#progress-taps', element => element.textContent.replace(/\D/g, ''));
  // A point of the page outside the progress box, on the screen (the status bar is 20 points high).
  const rect = await page.$eval('#progress-taps', element => element.getBoundingClientRect().toJSON());
  const point = { x: rect.right - 10, y: 20 + rect.top + rect.height / 2 };
  for (const [button, counted] of [['#progress-free', '1'], ['#progress-blocking', '0']]) {
    await page.click(button);
    await lumo.waitFor({ role: 'overlay', name: '加载中…' });
    assert.equal(await taps(), '0', `the tap on ${button} itself is not counted`);
    await lumo.tap(point);
    if (counted === '1')
      await page.waitForFunction(() => /1$/.test(document.getElementById('progress-taps').textContent));
    assert.equal(await taps(), counted, button);
    await page.evaluate(() => lumo.exec('ExtendApp', 'progressStop', []));
    await lumo.waitFor({ role: 'overlay', gone: true });
  }
});

test('a text document previews, and its encoding can change', async () => {
  await (await lumo.page()).click('#open-text');
  await lumo.waitForEvent('screenShown', event => event.screen === 'PreviewScreen');
  await lumo.waitFor({ text: '编码' });
  await lumo.tap({ role: 'button', name: '编码' });
  await lumo.waitFor({ role: 'sheet' });
  await lumo.tap({ role: 'button', name: 'GB18030_2000' });
  await lumo.waitFor({ role: 'sheet', gone: true });
  await lumo.waitFor({ text: '这是一个用 GB18030 编码保存的文本文件' });
});

test('a PDF previews its pages', async () => {
  await (await lumo.page()).click('#open-pdf');
  await lumo.waitForEvent('screenShown', event => event.screen === 'PreviewScreen');
  await lumo.waitFor({ text: 'sample.pdf' });
  const shown = await lumo.screen();
  assert.ok(!shown.some(element => element.text === 'This file cannot be displayed.'), JSON.stringify(shown));
});

test('a variable set in one page is read in another', async () => {
  const page = await lumo.page();
  await page.click('#var-set');
  await page.click('#var-other-page');
  await lumo.waitForEvent('pagePushed');
  const other = await lumo.page();
  await other.waitForFunction(() => document.body.textContent.includes('app.html'), { timeout: 5000 });
});
