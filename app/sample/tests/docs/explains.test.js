import { test, before, after, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import { launch } from 'lumo-test';

let lumo;
before(async () => { lumo = await launch({ timeoutMs: 3000, artifactsDir: 'lumo-test-artifacts' }); });
after(() => lumo.close());
beforeEach(() => lumo.reset());

test('console events carry the text as the page wrote it', async () => {
  await (await lumo.page()).evaluate(() => console.warn('battery at %d%%', 12));
  const event = await lumo.waitForEvent('console', e => e.text === 'battery at 12%');
  assert.equal(event.level, 'warning');
});

test('a call that cannot be done says what the screen held, with a screenshot', async () => {
  await assert.rejects(lumo.tap({ role: 'button', name: 'Pay now' }, { timeoutMs: 200 }), error => {
    assert.match(error.message, /No button named 'Pay now'/);
    assert.ok(existsSync(error.screenshot));
    return true;
  });
});
