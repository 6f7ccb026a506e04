import { test, before, after, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { launchDemo, textHolds } from './support.js';

let lumo;
before(async () => { lumo = await launchDemo('pickers'); });
after(() => lumo?.close());
beforeEach(() => lumo.reset());

test('a date picked on the wheels as 2024-3-5 comes back to the page', async () => {
  const page = await lumo.page();
  await page.click('#date-open');
  await lumo.waitFor({ role: 'wheel', name: 'dateWheelYears' });
  await lumo.select('dateWheelYears', '2024年');
  await lumo.select('dateWheelMonths', 'Mar');
  await lumo.select('dateWheelDays', '5日');
  await lumo.tap({ role: 'button', name: '确定' });
  const answer = JSON.parse(await textHolds(page, '#date-output', 'full'));
  assert.equal(answer.full, '2024-3-5');
});

test('hour and minute come back as HH:mm', async () => {
  const page = await lumo.page();
  await page.click('#time-minutes');
  await lumo.waitFor({ role: 'wheel', name: 'pickerWheel0' });
  await lumo.select('pickerWheel0', '09');
  await lumo.select('pickerWheel1', '45');
  await lumo.tap({ role: 'button', name: 'Done' }).catch(() => lumo.tap({ role: 'button', name: '确定' }));
  assert.match(await textHolds(page, '#time-output', ':'), /09:45/);
});

test('one of a list: the chosen row and its key', async () => {
  const page = await lumo.page();
  await page.click('#list-open');
  await lumo.waitFor({ role: 'wheel' });
  const [wheel] = (await lumo.screen()).filter(element => element.role === 'wheel');
  assert.equal(wheel.value, 'Banana');
  await lumo.select({ id: wheel.id }, 'Cherry');
  await lumo.tap({ role: 'button', name: '确定' });
  assert.match(await textHolds(page, '#list-output', 'Cherry'), /"key":\s*"c"/);
});

test('a timed task counts in the page and stops when asked', async () => {
  const page = await lumo.page();
  await page.click('#task-start');
  await textHolds(page, '#task-count', '2', 4000);
  await page.click('#task-stop');
  const stopped = await page.$eval('#task-count', element => element.textContent);
  await new Promise(done => setTimeout(done, 1300));
  assert.equal(await page.$eval('#task-count', element => element.textContent), stopped);
});
