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

test("a picture of the page is the phone's screen below the status bar, and the page stays the phone", async ({ page }) => {
  const phone = () => page.evaluate(() => ({ width: innerWidth, ratio: devicePixelRatio, touch: navigator.maxTouchPoints }));
  const before = await phone();
  expect(before).toEqual({ width: 375, ratio: 2, touch: 5 });
  // At the browser's drawing scale (2, as the window's pictures), whatever the asking session's.
  const picture = await page.screenshot();
  expect([picture.readUInt32BE(16), picture.readUInt32BE(20)]).toEqual([750, 1294]);
  await page.screenshot({ fullPage: true });
  await page.waitForFunction(() => devicePixelRatio === 2);
  expect(await phone()).toEqual(before);
});
