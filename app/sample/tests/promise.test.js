import { test, before, after, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { launchDemo, textHolds } from './support.js';

let lumo;
before(async () => { lumo = await launchDemo('promise'); });
after(() => lumo?.close());
beforeEach(() => lumo.reset());

test('lumo.call answers, and a mistyped service rejects instead of hanging', async () => {
  const page = await lumo.page();
  assert.match(await page.evaluate(() => lumo.call('Page', 'getCurrentUri')), /promise\.html$/);
  const failure = await page.evaluate(() => lumo.call('NoSuchService', 'x').then(() => 'resolved', e => e.status));
  assert.equal(failure, 2);
  await page.click('#call-missing');
  await textHolds(page, '#call-output', 'nvalid');
});
