// Recorded by lumo-debug --record.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launch } from 'lumo-test';

let lumo;
before(async () => { lumo = await launch({ args: ['--start-page', 'demo/pickers.html'] }); });
after(() => lumo?.close());

// The element's text (white space squeezed) once it reads as expected, or as it is after 5 s.
async function pageText(page, selector, expected) {
  const element = await page.waitForSelector(selector);
  await page.waitForFunction((e, want) => e.textContent.replace(/\s+/g, ' ').trim() === want,
                             { timeout: 5000 }, element, expected).catch(() => {});
  return element.evaluate(e => e.textContent.replace(/\s+/g, ' ').trim());
}

// A native element's text once it reads as expected, or as it is after 5 s.
async function screenText(lumo, locator, expected) {
  await lumo.waitFor({ ...locator, text: expected }).catch(() => {});
  const element = (await lumo.screen()).find(e => e.role === locator.role && e.name === locator.name);
  return element?.text;
}

test('the recorded session on demo/pickers.html', async () => {
  let page = await lumo.page();
  await page.locator('#date-open').click();
  await lumo.waitFor({ role: 'wheel', name: 'dateWheelYears' });
  await lumo.select('dateWheelYears', '2024年');
  await lumo.select('dateWheelMonths', 'Oct');
  await lumo.select('dateWheelDays', '14日');
  await lumo.tap({ role: 'button', name: '确定' });
  assert.equal(await pageText(page, '#date-output', '{"day":"14","full":"2024-10-14","month":"10","year":"2024"}'), '{"day":"14","full":"2024-10-14","month":"10","year":"2024"}');
  await page.locator('#list-open').click();
  await lumo.waitFor({ role: 'wheel', name: 'stringWheel' });
  await lumo.select('stringWheel', 'Cherry');
  assert.equal(await screenText(lumo, { role: 'wheel', name: 'stringWheel' }, 'Cherry'), 'Cherry');
  await lumo.tap({ role: 'button', name: '确定' });
});
