// A person's session in a real window, by real input: lumo-debug on an X display of its own (Xvfb),
// driven with xdotool's mouse and keys. With --record, the test file it wrote when its window was
// closed must pass against a fresh launch as written; in pick mode, a click copies a locator.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile, spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import { launchDemo } from './support.js';

const here = dirname(fileURLToPath(import.meta.url));
const closeWindow = resolve(here, '../../../scripts/close-window.py');
const run = promisify(execFile);
const sleep = ms => new Promise(done => setTimeout(done, ms));
const PHONE_HEIGHT = 667;

const missing = ['Xvfb', 'xdotool', 'python3'].filter(tool => spawnSync('which', [tool]).status !== 0);
const skip = missing.length > 0 && `needs ${missing.join(', ')} (scripts/install-deps.sh installs them)`;

// Xvfb on a display it finds free itself (-displayfd).
async function startXvfb() {
  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1024x900x24', '-nolisten', 'tcp'],
                     { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
  const display = await new Promise((done, fail) => {
    let text = '';
    xvfb.stdio[3].on('data', chunk => {
      text += chunk;
      if (text.includes('\n')) done(`:${text.trim()}`);
    });
    xvfb.on('exit', code => fail(new Error(`Xvfb ended at start (exit code ${code}).`)));
  });
  return { display, stop: () => xvfb.kill() };
}

const centre = ({ rect }) => ({ x: rect.x + rect.width / 2, y: rect.y + rect.height / 2 });

// lumo-debug in a window on a display of its own, with a person's mouse and keys in points of the
// simulated screen.
async function openWindow(options) {
  const xvfb = await startXvfb();
  const env = { ...process.env, DISPLAY: xvfb.display };
  const xdotool = async (...args) => (await run('xdotool', args.map(String), { env })).stdout;
  let lumo;
  try {
    lumo = await launchDemo('pickers', { ...options, display: xvfb.display });
  } catch (error) {
    xvfb.stop();
    throw error;
  }
  // Where the simulated screen lies on the display: a band of the window's frame may lie above it.
  const [id] = (await xdotool('search', '--sync', '--onlyvisible', '--pid', lumo.process.pid, '--name', 'Lumo'))
    .trim().split('\n');
  const geometry = Object.fromEntries((await xdotool('getwindowgeometry', '--shell', id)).trim().split('\n')
    .map(line => line.split('=')).map(([key, value]) => [key, Number(value)]));
  const origin = { x: geometry.X, y: geometry.Y + geometry.HEIGHT - PHONE_HEIGHT };
  const at = point => [Math.round(origin.x + point.x), Math.round(origin.y + point.y)];
  return {
    lumo, env, id, xdotool,
    frameBand: origin.y - geometry.Y,
    click: point => xdotool('mousemove', ...at(point), 'click', '1'),
    keysAt: (point, keys) => xdotool('mousemove', ...at(point), 'sleep', '0.1', 'key', keys),
    // The mouse wheel, `rows` notches: up turns to earlier rows.
    scroll: (point, rows) =>
      xdotool('mousemove', ...at(point), 'click', '--repeat', Math.abs(rows), '--delay', '120', rows < 0 ? '4' : '5'),
    // A slow drag, held still before the release: no flick.
    async drag(from, dy) {
      await xdotool('mousemove', ...at(from), 'mousedown', '1');
      for (let step = 1; step <= 8; step++) {
        await xdotool('mousemove', ...at({ x: from.x, y: from.y + (dy * step) / 8 }));
        await sleep(20);
      }
      await xdotool('sleep', '0.3', 'mouseup', '1');
    },
    async native(role, name) {
      await lumo.waitFor({ role, name, settled: true });
      return (await lumo.screen()).find(e => e.role === role && e.name === name);
    },
    // The centre of a page's element, in points of the screen.
    async inPage(selector) {
      await lumo.waitFor({ role: 'webPage' });
      const view = (await lumo.screen()).find(e => e.role === 'webPage');
      const rect = await (await (await lumo.page()).waitForSelector(selector)).evaluate(e => {
        const r = e.getBoundingClientRect();
        return { x: r.x, y: r.y, width: r.width, height: r.height };
      });
      return { x: view.rect.x + rect.x + rect.width / 2, y: view.rect.y + rect.y + rect.height / 2 };
    },
    async close() {
      await lumo.close().catch(() => {});
      xvfb.stop();
    },
  };
}

test('a session recorded in a window by mouse and keys replays as written', { skip, timeout: 90000 }, async () => {
  const folder = mkdtempSync(join(here, 'recording-'));
  const file = join(folder, 'session.test.js');
  let window;
  try {
    window = await openWindow({ args: ['--record', file] });
    const { lumo, click, scroll, drag, native, inPage } = window;
    assert.ok(window.frameBand > 0, 'the REC mark takes a band of the window above the screen');
    const recorded = () => readFileSync(file, 'utf8');
    async function untilRecorded(pattern) {
      for (const deadline = Date.now() + 5000; !pattern.test(recorded()); await sleep(25)) {
        assert.ok(Date.now() < deadline, `the recording shows ${pattern}:\n${recorded()}`);
      }
    }
    const check = point => window.keysAt(point, 'ctrl+shift+c');
    const turn = (wheel, rows) => scroll(centre(wheel), rows);
    // Down by `rows` rows turns to earlier rows.
    const dragRows = (wheel, rows) => drag(centre(wheel), (wheel.rect.height / 5) * rows);
    // Turns toward rows that exist whatever today's date.
    const towardEarlier = (wheel, rows) => (wheel.rows.indexOf(wheel.value) >= rows ? -rows : rows);

    // The date picker: three wheels, each by a person's means, then confirmed.
    await click(await inPage('#date-open'));
    const years = await native('wheel', 'dateWheelYears');
    await turn(years, towardEarlier(years, 2));
    await untilRecorded(/select\('dateWheelYears'/);
    const months = await native('wheel', 'dateWheelMonths');
    await dragRows(months, -towardEarlier(months, 2));
    await untilRecorded(/select\('dateWheelMonths'/);
    const days = await native('wheel', 'dateWheelDays');
    await turn(days, towardEarlier(days, 3));
    await untilRecorded(/select\('dateWheelDays'/);
    await click(centre(await native('button', '确定')));
    await lumo.waitFor({ role: 'wheel', gone: true });
    await (await lumo.page()).waitForFunction(() => document.querySelector('#date-output').textContent !== '');
    await check(await inPage('#date-output'));
    await untilRecorded(/pageText\(page, '#date-output'/);

    // The list picker: one notch on, the wheel's row checked, then confirmed.
    await click(await inPage('#list-open'));
    const fruits = await native('wheel', 'stringWheel');
    await turn(fruits, fruits.rows.indexOf(fruits.value) + 1 < fruits.rows.length ? 1 : -1);
    await untilRecorded(/select\('stringWheel'/);
    await check(centre(fruits));
    await untilRecorded(/screenText\(lumo, \{ role: 'wheel', name: 'stringWheel' \}/);
    await click(centre(await native('button', '确定')));
    await lumo.waitFor({ role: 'wheel', gone: true });

    // A map value kept and read back, typed by keys.
    await click(await inPage('a.home'));
    await lumo.waitFor({ page: /index\.html/ });
    await click(await inPage('#demo-links > li:nth-of-type(3) > a'));
    await lumo.waitFor({ page: /storage\.html/ });
    await click(await inPage('#map-key'));
    await window.xdotool('key', 'ctrl+a', 'type', '--delay', '20', 'city');
    await click(await inPage('#map-value'));
    await window.xdotool('key', 'ctrl+a', 'type', '--delay', '20', '"Beijing"');
    await click(await inPage('#map-set'));
    await click(await inPage('#map-read'));
    await (await lumo.page()).waitForFunction(() => document.querySelector('#map-output').textContent.includes('Beijing'));
    await check(await inPage('#map-output'));
    await untilRecorded(/pageText\(page, '#map-output'/);

    // Page 2 pushed, and Alt+Left back.
    await click(await inPage('a.home'));
    await lumo.waitFor({ page: /index\.html/ });
    await click(await inPage('#demo-links > li:nth-of-type(2) > a'));
    await lumo.waitFor({ page: /demo\/page\.html/ });
    await click(await inPage('#page-open'));
    await lumo.waitFor({ page: /page2\.html/ });
    await untilRecorded(/waitFor\(\{ page: \/demo\\\/page2\\\.html\/ \}\)/);
    await window.xdotool('key', 'alt+Left');
    await untilRecorded(/back\(\);\n.*waitFor\(\{ page: \/demo\\\/page\\\.html\/ \}\);\n\}\);/);

    const ended = new Promise(done => lumo.process.once('exit', done));
    await run('python3', [closeWindow, window.id], { env: window.env });
    await ended;
    await assert.rejects(lumo.close(), /ended by itself \(exit code 0,/);

    const body = recorded().slice(recorded().indexOf('test('));
    const expected = [
      /click\(\);/, /select\('dateWheelYears'/, /select\('dateWheelMonths'/, /select\('dateWheelDays'/,
      /tap\(\{ role: 'button', name: '确定' \}\)/, /pageText\(page, '#date-output'/, /'#list-open'/,
      /select\('stringWheel'/, /screenText\(lumo, \{ role: 'wheel'/, /tap\(\{ role: 'button', name: '确定' \}\)/,
      /waitFor\(\{ page: \/index\\\.html\/ \}\)/, /storage\\\.html/, /'#map-key'\)\.fill\('city'\)/,
      /'#map-value'\)\.fill\('"Beijing"'\)/, /'#map-set'/, /'#map-read'/, /pageText\(page, '#map-output'/,
      /waitFor\(\{ page: \/demo\\\/page\\\.html\/ \}\)/, /'#page-open'/, /page2\\\.html/, /lumo\.back\(\)/,
      /demo\\\/page\\\.html/,
    ];
    let from = 0;
    for (const pattern of expected) {
      const found = body.slice(from).search(pattern);
      assert.ok(found >= 0, `after what came before, the recording has ${pattern}:\n${body}`);
      from += found + 1;
    }

    const replay = spawnSync(process.execPath, ['--test', file], { cwd: here, encoding: 'utf8', timeout: 60000 });
    assert.equal(replay.status, 0, `the recording replays:\n${recorded()}\n${replay.stdout}\n${replay.stderr}`);
  } finally {
    await window?.close();
    rmSync(folder, { recursive: true, force: true });
  }
});

test('in pick mode a click copies the locator of what is under the pointer instead of acting',
     { skip, timeout: 60000 }, async () => {
  const window = await openWindow({});
  const { lumo } = window;
  try {
    const button = await window.inPage('#date-open');
    await window.keysAt(button, 'ctrl+shift+l');
    await lumo.waitForEvent('log', e => e.text.includes('Pick mode on'));
    const copied = async point => {
      await window.click(point);
      return (await lumo.waitForEvent('log', e => e.text.includes('Locator copied: '))).text;
    };
    assert.match(await copied(button), /Locator copied: '#date-open'$/);
    await assert.rejects(lumo.waitFor({ role: 'wheel' }, { timeoutMs: 500 }), 'the click did not open the date picker');
    if (spawnSync('which', ['xclip']).status === 0) {
      const clipboard = await run('xclip', ['-o', '-selection', 'clipboard'], { env: window.env });
      assert.equal(clipboard.stdout, "'#date-open'");
    }
    assert.match(await copied(centre(await window.native('debugButton', 'Debug'))),
                 /Locator copied: \{ role: 'debugButton', name: 'Debug' \}$/);
    await window.keysAt(button, 'ctrl+shift+l');
    await lumo.waitForEvent('log', e => e.text.includes('Pick mode off'));
    await window.click(button);
    await lumo.waitFor({ role: 'wheel', name: 'dateWheelYears' });
  } finally {
    await window.close();
  }
});
