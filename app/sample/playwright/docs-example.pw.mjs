import { test, expect } from 'lumo-test/playwright-test';

test('the demo opens page 2', async ({ lumo, page }) => {
  await page.locator('#page-open').click();
  await lumo.waitForEvent('pagePushed');
  await expect((await lumo.playwrightPage()).locator('#page2-params')).toContainText('你好');
});
