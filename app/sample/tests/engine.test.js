// The Chromium engine from a test: launch({ engine: 'chromium' }) starts it, and page() reaches its
// page of the application's origin, which has today's CSS and the bridge.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { launch } from './support.js';

test('launch({ engine: "chromium" }): page() reaches a Chromium page with the bridge', async () => {
  const lumo = await launch({ engine: 'chromium' });
  try {
    const page = await lumo.page();
    assert.equal(new URL(page.url()).origin, 'https://app.lumo.invalid');
    assert.equal(await page.evaluate(() => CSS.supports('selector(:has(a))')), true);
    assert.match(await page.evaluate(() => lumo.call('Page', 'getCurrentUri')), /^file:\/\/.*\/www\/index\.html$/);
  } finally {
    await lumo.close();
  }
});
