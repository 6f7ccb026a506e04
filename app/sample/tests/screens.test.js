// docs/testing.md's table of the native screens is what screen() reports: each screen is opened by
// the table's own steps and its elements compared, in order, with the table's rows.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launch } from './support.js';

const here = path => fileURLToPath(new URL(path, import.meta.url));
const textFile = here('../www/demo/files/gb18030.txt');
const noCode = here('../Debug.png');
const bridgeCall = /^lumo\.(call|send|exec)\(/;

// The rows of the table under "## The native screens", each screen with its steps and elements.
function documentedScreens() {
  const doc = readFileSync(here('../../../docs/testing.md'), 'utf8');
  const start = doc.indexOf('\n## The native screens\n');
  assert.ok(start >= 0, 'docs/testing.md has no section "The native screens"');
  const section = doc.slice(start, doc.indexOf('\n## ', start + 1));
  const codes = cell => [...cell.matchAll(/`([^`]+)`/g)].map(match => match[1]);
  const screens = [];
  for (const line of section.split('\n').filter(line => line.startsWith('|')).slice(2)) {
    const [screen, openedBy, role, name, rows] = line.split('|').slice(1, -1).map(cell => cell.trim());
    if (screen) {
      const steps = codes(openedBy);
      screens.push({
        label: screen.replaceAll('`', ''),
        name: codes(screen)[0],
        device: openedBy.startsWith('on the tablet') ? 'tablet' : 'phone',
        steps: openedBy.startsWith('the same') ? [...screens.at(-1).steps, ...steps] : steps,
        elements: [],
      });
    }
    const [first, last] = codes(rows);
    screens.at(-1).elements.push({
      role: codes(role)[0],
      name: name.startsWith('*') ? undefined : codes(name)[0],
      rows: first && { first, last, count: Number(rows.match(/\((\d+)/)[1]) },
    });
  }
  assert.ok(screens.length > 0, 'the table of native screens has no rows');
  return screens;
}

const shown = ({ role, name, rows }) => ({
  role, name, ...(rows && { rows: { first: rows[0], last: rows.at(-1), count: rows.length } }),
});

async function run(lumo, step) {
  const code = step.replace('FILE', JSON.stringify(textFile));
  if (bridgeCall.test(code)) await (await lumo.page()).evaluate(code => { new Function(code)(); }, code);
  else await new Function('lumo', `return ${code};`)(lumo);
}

// The elements of the screen the last step opened: those that were not there before any step.
async function open(lumo, { steps, elements }) {
  const before = new Set();
  const remember = async () => { for (const { id } of await lumo.screen()) before.add(id); };
  await remember();
  for (const step of steps.slice(0, -1)) await run(lumo, step);
  const tapped = steps.at(-1).match(/^lumo\.tap\((.*)\)$/);
  if (tapped) await new Function('lumo', `return lumo.waitFor({ ...${tapped[1]}, settled: true });`)(lumo);
  await remember();
  await run(lumo, steps.at(-1));
  const [{ role, name }] = elements;
  await lumo.waitFor({ role, ...(name && { name }), settled: true });
  return (await lumo.screen()).filter(element => !before.has(element.id));
}

const screens = documentedScreens();
const home = mkdtempSync(join(tmpdir(), 'lumo-screens-home-'));
const launched = {};
before(async () => {
  for (const device of new Set(screens.map(screen => screen.device)))
    launched[device] = await launch({ device, camera: noCode, env: { HOME: home } });
});
after(async () => {
  await Promise.all(Object.values(launched).map(lumo => lumo.close()));
  rmSync(home, { recursive: true, force: true });
});

for (const screen of screens) {
  test(`${screen.label}: screen() lists what docs/testing.md says`, async () => {
    const lumo = launched[screen.device];
    await lumo.reset();
    const found = await open(lumo, screen);
    const expected = screen.elements.map((element, index) =>
      element.name === undefined ? { ...element, name: found[index]?.name } : element);
    if (screen.name) {
      const names = (await lumo.events()).filter(event => event.type === 'screenShown').map(event => event.screen);
      assert.equal(names.at(-1), screen.name);
    }
    assert.deepEqual(found.map(shown), expected.map(({ role, name, rows }) => ({ role, name, ...(rows && { rows }) })));
  });
}

// How each screen answers once the screen has turned with it open: its wheels turn, and the button
// named here closes it (or, for the menu, its row). Screens that leave by themselves are not turned.
const answers = {
  'DateWheelView': { role: 'button', name: '确定' },
  'QvDateTimePickerPanel (hour and minute)': { role: 'button', name: '确定' },
  'QvDateTimePickerPanel (hour)': { role: 'button', name: '确定' },
  'StringWheelView': { role: 'button', name: '确定' },
  'ProgressOverlay (progress)': null,
  'MessageComposer (phone)': { role: 'button', name: 'Cancel' },
  'AlertView (tablet)': { role: 'button', name: 'OK' },
  'QrReaderView': { role: 'button', name: '取消' },
  'ScanView': { role: 'button', name: '返回' },
  'PreviewScreen': { role: 'button', name: '完成' },
  'ActionSheet (encodings)': { role: 'button', name: '取消' },
  'PopupMenu (debug menu)': { role: 'menuItem', name: '刷新页面' },
  'QrDecoderView': { role: 'button', name: '取消' },
  'QrDecoderView (album)': { role: 'button', name: '取消' },
};
const statusBar = 20;
// Within a thousandth of a point, as places are computed in floating point.
const isInside = ({ x, y, width, height }, screen) =>
  x > -1e-3 && y > statusBar - 1e-3 && x + width < screen.width + 1e-3 && y + height < screen.height + 1e-3;

async function turn(lumo, orientation) {
  return (await lumo.rotate(orientation)).screen;
}

// Every element that was there is listed again, by the same id, inside the screen and below its
// status bar.
function assertStillShown(found, now, screen, when) {
  for (const element of found) {
    const seen = now.find(shown => shown.id === element.id);
    assert.ok(seen, `${when}: ${element.role} '${element.name}' is no longer listed`);
    assert.ok(isInside(seen.rect, screen),
              `${when}: ${element.role} '${element.name}' at ${JSON.stringify(seen.rect)} leaves the ${screen.width} x ${screen.height} screen`);
  }
}

for (const screen of screens.filter(screen => screen.label in answers)) {
  for (const device of screen.device === 'phone' && !screen.label.endsWith('(phone)') ? ['phone', 'tablet'] : [screen.device]) {
    test(`${screen.label}, ${device}: turned open to landscape and back, it stays whole, inside the screen, and answers`, async () => {
      const lumo = launched[device] ??= await launch({ device, camera: noCode, env: { HOME: home } });
      await lumo.reset();
      const found = await open(lumo, screen);
      for (const orientation of ['landscape', 'portrait']) {
        const size = await turn(lumo, orientation);
        assertStillShown(found, await lumo.screen(), size, `${device} ${orientation}`);
      }
      await turn(lumo, 'landscape');
      for (const wheel of found.filter(element => element.role === 'wheel')) {
        const value = wheel.rows[(wheel.rows.indexOf(wheel.value) + 1) % wheel.rows.length];
        assert.equal((await lumo.select({ id: wheel.id }, value)).value, value);
      }
      if (answers[screen.label]) {
        await lumo.tap(answers[screen.label]);
        await lumo.waitFor({ role: found[0].role, name: found[0].name, gone: true });
      }
      await turn(lumo, 'portrait');
    });
  }
}

// The debug button, dropped at the bottom right of a tablet, stays inside the screen as it turns,
// and on a phone that starts from that saved place, at the nearest edge.
test('the debug button stays inside the screen after a turn and on another device', async () => {
  const saved = mkdtempSync(join(tmpdir(), 'lumo-debug-button-home-'));
  const debugButton = async lumo => (await lumo.screen()).find(element => element.role === 'debugButton');
  const assertInside = async (lumo, screen, when) => {
    const button = await debugButton(lumo);
    assert.ok(button, `${when}: the debug button is not listed`);
    assert.ok(isInside(button.rect, screen), `${when}: the debug button at ${JSON.stringify(button.rect)} leaves the screen`);
  };
  try {
    const tablet = launched.tablet;
    await tablet.reset({ home: saved });
    const { rect } = await debugButton(tablet);
    const { screen } = await tablet.status();
    await tablet.swipe({ x: rect.x + rect.width / 2, y: rect.y + rect.height / 2 },
                       { x: screen.width - 10, y: screen.height - 10 }, 600);
    const dropped = (await debugButton(tablet)).rect;
    assert.ok(dropped.x + dropped.width > screen.width - 5 && dropped.y + dropped.height > screen.height - 5,
              `not dragged to the bottom right: ${JSON.stringify(dropped)}`);
    for (const orientation of ['landscape', 'portrait'])
      await assertInside(tablet, await turn(tablet, orientation), `tablet ${orientation}`);
    const phone = launched.phone;
    await phone.reset({ home: saved });
    const phoneScreen = (await phone.status()).screen;
    await assertInside(phone, phoneScreen, 'phone started from the tablet\'s place');
    const restored = (await debugButton(phone)).rect;
    assert.ok(restored.x + restored.width > phoneScreen.width - 1 && restored.y + restored.height > phoneScreen.height - 1,
              `not at the nearest edges, the bottom right: ${JSON.stringify(restored)}`);
    await assertInside(phone, await turn(phone, 'landscape'), 'phone landscape');
    await turn(phone, 'portrait');
  } finally {
    rmSync(saved, { recursive: true, force: true });
  }
});
