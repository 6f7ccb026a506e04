import { test, before, after, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { launchDemo, textHolds } from './support.js';

let lumo;
before(async () => { lumo = await launchDemo('device', { location: { latitude: 39.9, longitude: 116.4 } }); });
after(() => lumo?.close());
beforeEach(() => lumo.reset());

test('the location changed at run time is the one the page reads', async () => {
  const page = await lumo.page();
  await page.click('#locate');
  assert.match(await textHolds(page, '#location-output', ','), /^39\.90*, 116\.40* /);
  await lumo.setLocation(31.23, 121.47);
  await page.click('#locate');
  assert.match(await textHolds(page, '#location-output', '31.23'), /^31\.230*, 121\.470* /);
  await lumo.setLocation('off');
  await page.click('#locate');
  assert.match(await textHolds(page, '#location-output', 'Error'), /Error/);
});

test('a notice is recorded with its fields', async () => {
  const page = await lumo.page();
  await page.click('#notice-plain');
  const notice = await lumo.waitForEvent('notice');
  assert.equal(notice.body, 'Your order has shipped.');
  assert.deepEqual(notice.actions, ['default', 'Open']);
  assert.equal(notice.data.funcName, 'showOrder');
  assert.equal(notice.data.funcParams, '{"id":42}');
  await lumo.waitFor({ role: 'statusMessage', name: 'Your order has shipped.' });
  // A reset is a fresh launch: the message bar of the notice before it is gone at once.
  await lumo.reset();
  assert.deepEqual((await lumo.screen()).filter(element => element.role === 'statusMessage'), []);
});

test('the text-message composer is typed into and sent', async () => {
  const page = await lumo.page();
  await page.click('#sms');
  await lumo.waitFor({ role: 'sheet', name: 'messageComposer' });
  await lumo.waitFor({ role: 'textField' });
  const body = (await lumo.screen()).find(element => element.role === 'textField');
  assert.equal(body.value, 'Hello from Lumo');
  await lumo.type({ id: body.id }, ' and goodbye');
  assert.equal((await lumo.screen()).find(element => element.id === body.id).value, 'Hello from Lumo and goodbye');
  await lumo.tap({ role: 'button', name: 'Send' });
  await lumo.waitFor({ role: 'sheet', name: 'messageComposer', gone: true });
});
