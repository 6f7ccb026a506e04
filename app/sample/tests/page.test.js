import { test, before, after, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { launchDemo, textHolds } from './support.js';

let lumo;
before(async () => { lumo = await launchDemo('page'); });
after(() => lumo?.close());
beforeEach(() => lumo.reset());

test('page 2 opens with its parameters and its back callback runs in the first page', async () => {
  const first = await lumo.page();
  await first.click('#page-open');
  const pushed = await lumo.waitForEvent('pagePushed');
  assert.equal(pushed.index, 1);
  const second = await lumo.page();
  assert.match(await textHolds(second, '#page2-params', 'greeting'), /你好/);
  await second.type('#page2-message', 'Back from 2');
  await second.click('#page2-back-callback');
  await lumo.waitForEvent('pagePopped');
  assert.match(await textHolds(first, '#page-returned', 'Back from 2'), /Back from 2/);
  assert.equal((await lumo.status()).pages.length, 1);
});

test('Alt+Left leaves page 2 without its callback', async () => {
  await (await lumo.page()).click('#page-open');
  await lumo.waitForEvent('pagePushed');
  await lumo.back();
  await lumo.waitForEvent('pagePopped');
  assert.equal(await (await lumo.page()).$eval('#page-returned', e => e.textContent), 'nothing yet');
});

test('a broadcast posted as the system reaches a registered receiver', async () => {
  const page = await lumo.page();
  await page.click('#broadcast-register');
  await textHolds(page, '#broadcast-output', 'registerReceiver');
  await lumo.broadcast('UIApplicationDidBecomeActiveNotification', { data: { reason: 'test' } });
  assert.match(await textHolds(page, '#broadcast-output', '  UIApplicationDidBecomeActiveNotification'),
               /UIApplicationDidBecomeActiveNotification/);
});
