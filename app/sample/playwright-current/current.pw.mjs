// The current @playwright/test drives a page of the Chromium engine through the fixture: the clicks
// and fills that Playwright 1.50 and later cannot do on QtWebEngine, on a page whose engine applies
// today's CSS.
import { createRequire } from 'node:module';
import { test, expect } from 'lumo-test/playwright-test';

const playwrightVersion = createRequire(import.meta.url)('@playwright/test/package.json').version;

test('current Playwright clicks, fills and reads a page of the Chromium engine', async ({ lumo, page }) => {
  expect(lumo.engine).toBe('chromium');
  expect(Number(playwrightVersion.split('.')[1])).toBeGreaterThanOrEqual(50);
  expect(await page.evaluate(() => CSS.supports('selector(:has(a))') && CSS.supports('height: 100dvh'))).toBe(true);
  await page.fill('#page-params', '{"greeting": "from Playwright ' + playwrightVersion + '"}');
  await page.click('#page-open');
  await lumo.waitForEvent('pagePushed');
  const second = await lumo.playwrightPage();
  await expect(second.locator('#page2-params')).toContainText('from Playwright ' + playwrightVersion);
  await second.click('#page2-back-callback');
  await lumo.waitForEvent('pagePopped');
  await expect(page.locator('#page-returned')).toBeVisible();
});
