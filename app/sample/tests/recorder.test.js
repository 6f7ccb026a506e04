import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchDemo } from './support.js';

// Pick mode (locatorAt) and the recorder name an element the same way: each element is pointed at,
// then tapped through the window, and the step the recorder wrote must use the locator pointed at.

let lumo;
let folder;
let file;
before(async () => {
  folder = mkdtempSync(join(tmpdir(), 'lumo-recording-'));
  file = join(folder, 'session.test.js');
  lumo = await launchDemo('pickers', { args: ['--record', file] });
});
after(async () => {
  await lumo?.close();
  rmSync(folder, { recursive: true, force: true });
});

const steps = () => {
  const lines = readFileSync(file, 'utf8').split('\n');
  const start = lines.findIndex(line => line.startsWith('test('));
  return lines.slice(start + 1, lines.lastIndexOf('});')).map(line => line.trim())
    .filter(line => !line.includes('lumo.page()'));
};

async function untilSteps(count) {
  const deadline = Date.now() + 5000;
  while (steps().length < count && Date.now() < deadline) await new Promise(done => setTimeout(done, 20));
  return steps();
}

// The centre of a page element in the screen's points.
async function inPage(selector) {
  await wheelGone();
  await lumo.waitFor({ role: 'webPage' });
  const view = (await lumo.screen()).find(element => element.role === 'webPage');
  const rect = await (await lumo.page()).$eval(selector, element => {
    element.scrollIntoView({ block: 'center' });
    const r = element.getBoundingClientRect();
    return { x: r.x, y: r.y, width: r.width, height: r.height };
  });
  return { x: view.rect.x + rect.x + rect.width / 2, y: view.rect.y + rect.y + rect.height / 2 };
}

// Once it has stopped moving (panels slide in).
async function native(shows, predicate) {
  await lumo.waitFor(shows);
  let element;
  for (let last; ; last = element) {
    element = (await lumo.screen()).find(predicate);
    if (!element || JSON.stringify(element.rect) === JSON.stringify(last?.rect)) break;
    await new Promise(done => setTimeout(done, 50));
  }
  assert.ok(element, 'the native element is on the screen');
  return { x: element.rect.x + element.rect.width / 2, y: element.rect.y + element.rect.height / 2 };
}

const panel = { role: 'wheel' };
const wheelGone = () => lumo.waitFor({ role: 'wheel', gone: true });
const targets = [
  ['a page button by its id', () => inPage('#list-open'), 'page'],
  ['a wheel panel button', () => native(panel, e => e.role === 'button' && e.name === '确定'), 'native'],
  ['a heading by its text', () => inPage('h1'), 'page'],
  ['a section heading by its accessible name', () => inPage('#time h2'), 'page'],
  ['code in a paragraph: its path', () => inPage('header code'), 'page'],
  ['a counter by its id', () => inPage('#task-count'), 'page'],
  ['the date button', () => inPage('#date-open'), 'page'],
  ['the date panel cancel button', () => native(panel, e => e.role === 'button' && e.name === '取消'), 'native'],
  ['the list button again', () => inPage('#list-open'), 'page'],
  ['the dimmed screen over the page: the point', async () => {
    await lumo.waitFor(panel);
    return { x: 180, y: 120 };
  }, 'native'],
  ['the debug button', async () => {
    await wheelGone();
    return native({ role: 'debugButton' }, e => e.role === 'debugButton');
  }, 'native'],
];

test('pick mode names what the recorder writes, native and in the page', async () => {
  let count = (await untilSteps(0)).length;
  for (const [what, point, kind] of targets) {
    const { x, y } = await point();
    const found = await lumo.locatorAt(x, y);
    assert.equal(found.kind, kind, what);
    await lumo.tap({ x, y });
    const written = (await untilSteps(count + 1)).at(-1);
    count = steps().length;
    const expected = kind === 'page' ? `await page.locator(${found.written}).click();`
      : `await lumo.tap(${found.written});`;
    assert.equal(written, expected, what);
  }
});

// After the page steps above: the page script's reports reached the recorder, and none of them
// reached the log, standard error or the journal's console events.
test("the recorder's page reports reach it without passing through the log", async () => {
  assert.ok(steps().some(step => step.includes('page.locator(')), 'page steps were recorded');
  const reports = (await lumo.events()).filter(e => (e.type === 'log' || e.type === 'console') &&
                                                    e.text.includes('lumo-record {'));
  assert.deepEqual(reports, []);
  assert.deepEqual(lumo.logTail(200).filter(line => line.includes('lumo-record {')), []);
});
