import { test, before, after, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { launchDemo, textHolds } from './support.js';

let lumo;
before(async () => { lumo = await launchDemo('pickers'); });
after(() => lumo?.close());
beforeEach(() => lumo.reset());

// Each panel confirmed with its real label: the answer is the documented JSON of the wheels chosen.
const panels = [
  { name: 'a date picked on the wheels as 2024-3-5 comes back to the page', open: '#date-open', output: '#date-output',
    wheels: [['dateWheelYears', '2024年'], ['dateWheelMonths', 'Mar'], ['dateWheelDays', '5日']],
    answer: { year: '2024', month: '3', day: '5', full: '2024-3-5' } },
  { name: 'hour and minute come back as HH:mm', open: '#time-minutes', output: '#time-output',
    wheels: [['pickerWheel0', '09'], ['pickerWheel1', '45']],
    answer: { hour: '09', minute: '45', full: '09:45' } },
];
for (const { name, open, output, wheels, answer } of panels) {
  test(name, async () => {
    const page = await lumo.page();
    await page.click(open);
    await lumo.waitFor({ role: 'wheel', name: wheels[0][0] });
    for (const [wheel, row] of wheels) await lumo.select(wheel, row);
    await lumo.tap({ role: 'button', name: '确定' });
    assert.deepEqual(JSON.parse(await textHolds(page, output, 'full')), answer);
  });
}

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
  await page.$eval('#task-output', element => { element.textContent = ''; });
  await page.click('#task-stop');
  await textHolds(page, '#task-output', 'success');
  const stopped = await page.$eval('#task-count', element => element.textContent);
  // A task started after the stop, with the same period, runs after the stopped one's next run was due.
  await page.evaluate(() => new Promise(done => {
    window.afterStop = done;
    lumo.exec('TimeTask', 'taskStart', [{ id: 'after-stop', maxCount: 2, loopTime: 1000, isImmediate: false,
                                          taskAction: 'window.afterStop()' }]);
  }));
  assert.equal(await page.$eval('#task-count', element => element.textContent), stopped);
});
