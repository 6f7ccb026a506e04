import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launch } from 'lumo-test';

let lumo;
before(async () => { lumo = await launch({ args: ['--start-page', 'demo/pickers.html'] }); });
after(() => lumo.close());

test('a date picked on the wheels comes back to the page', async () => {
  await (await lumo.page()).locator('#date-open').click();  // Puppeteer, in the web page
  await lumo.select('dateWheelYears', '2024年');           // native wheels, turned as a finger would
  await lumo.select('dateWheelMonths', 'Mar');
  await lumo.tap({ role: 'button', name: '确定' });
  const output = await (await lumo.page()).waitForFunction(() => /2024-3-/.test(document.body.textContent));
  assert.ok(await output.jsonValue());
});
