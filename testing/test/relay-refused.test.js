// Commands that would end the web engine are refused by the relay with an error, and the page lives on.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { launch } from '../index.js';

test('synthetic gestures are refused with a reason, and the page still answers', async () => {
  const lumo = await launch();
  try {
    const page = await lumo.playwrightPage();
    const session = await page.context().newCDPSession(page);
    const gestures = [
      ['Input.synthesizePinchGesture', { x: 100, y: 100, scaleFactor: 2 }],
      ['Input.synthesizeScrollGesture', { x: 100, y: 100, yDistance: -100 }],
      ['Input.synthesizeTapGesture', { x: 100, y: 100 }],
    ];
    for (const [method, params] of gestures)
      await assert.rejects(session.send(method, params), new RegExp(`${method} is not available in lumo-debug`));
    assert.equal(await page.evaluate(() => 1 + 1), 2);
  } finally {
    await lumo.close();
  }
});
