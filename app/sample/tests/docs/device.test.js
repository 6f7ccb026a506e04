import { test, before, after, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { launch } from 'lumo-test';

let lumo;
before(async () => { lumo = await launch({ args: ['--start-page', 'demo/device.html'],
                                            location: { latitude: 39.9, longitude: 116.4 } }); });
after(() => lumo.close());
beforeEach(() => lumo.reset());

test('a call goes to the dialler', async () => {
  await (await lumo.page()).locator('#dial').click();
  assert.equal((await lumo.waitForEvent('urlOpened')).url, 'tel://10086');
});
