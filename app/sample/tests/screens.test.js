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
