// Some of the sample's page tests (tests/page.test.js) as Playwright Test code: the same application,
// driven through the fixture of lumo-test instead of a browser of Playwright's own.
import { test, expect } from 'lumo-test/playwright-test';

test('page 2 opens with its parameters and its back callback runs in the first page', async ({ lumo, page }) => {
  await page.click('#page-open');
  const pushed = await lumo.waitForEvent('pagePushed');
  expect(pushed.index).toBe(1);
  const second = await lumo.playwrightPage();
  await expect(second.locator('#page2-params')).toContainText('你好');
  await second.fill('#page2-message', 'Back from 2');
  await second.click('#page2-back-callback');
  await lumo.waitForEvent('pagePopped');
  await expect(page.locator('#page-returned')).toContainText('Back from 2');
  expect((await lumo.status()).pages).toHaveLength(1);
});

test('a broadcast posted as the system reaches a registered receiver', async ({ lumo, page }) => {
  await page.click('#broadcast-register');
  await expect(page.locator('#broadcast-output')).toContainText('registerReceiver');
  await lumo.broadcast('UIApplicationDidBecomeActiveNotification', { data: { reason: 'test' } });
  await expect(page.locator('#broadcast-output')).toContainText('  UIApplicationDidBecomeActiveNotification');
});

test('the page counts its buttons and shows in a screenshot of its own', async ({ page }) => {
  expect(await page.locator('button').count()).toBeGreaterThan(2);
  const picture = await page.screenshot();
  expect(picture.subarray(1, 4).toString()).toBe('PNG');
});
