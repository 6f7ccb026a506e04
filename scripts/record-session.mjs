// A person's session on the sample under Xvfb, given with real input (xdotool), recorded with
// --record: the date picker (three wheels, confirm), the list picker, a map value kept and read,
// page 2 pushed and left with Alt+Left, and two checks (Ctrl+Shift+C). Prints the recorded file.
// Run: DISPLAY=:N node scripts/record-session.mjs OUT.test.js (Xvfb on :N, lumo-debug built).
import { execFileSync, spawn } from 'node:child_process';
import { mkdtempSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from '../testing/node_modules/puppeteer-core/lib/esm/puppeteer/puppeteer-core.js';

const out = resolve(process.argv[2] ?? 'session.test.js');
const root = fileURLToPath(new URL('..', import.meta.url));
const token = 'record-session-token-0123456789';
const devtools = 9000 + Math.floor(Math.random() * 500);
const sleep = ms => new Promise(done => setTimeout(done, ms));

const lumo = spawn(join(root, 'build/app/lumo-debug'),
  ['--home', mkdtempSync(join(tmpdir(), 'lumo-session-')), '--record', out, '--automation', '0',
   '--remote-debugging', String(devtools)],
  { env: { ...process.env, QTWEBENGINE_DISABLE_SANDBOX: '1', LUMO_AUTOMATION_TOKEN: token } });
const base = await new Promise(done => lumo.stderr.on('data', chunk => {
  const match = /Automation: (http:\S+)/.exec(String(chunk));
  if (match) done(match[1]);
}));
const get = async path => (await fetch(new URL(path, base), { headers: { Authorization: `Bearer ${token}` } })).json();
const post = async (path, body) => (await fetch(new URL(path, base), {
  method: 'POST', body: JSON.stringify(body),
  headers: { Authorization: `Bearer ${token}`, 'Content-Type': 'application/json' } })).json();

const xdo = (...args) => execFileSync('xdotool', args.map(String), { encoding: 'utf8' }).trim();
const window = xdo('search', '--sync', '--name', 'REC');
const origin = Object.fromEntries(xdo('getwindowgeometry', '--shell', window).split('\n').map(l => l.split('=')));
const at = ({ x, y }) => [Math.round(Number(origin.X) + x), Math.round(Number(origin.Y) + y)];
const pointTo = async point => { xdo('mousemove', ...at(point)); await sleep(150); };
const click = async point => { await pointTo(point); xdo('click', 1); await sleep(400); };
const centre = rect => ({ x: rect.x + rect.width / 2, y: rect.y + rect.height / 2 });
const screen = async () => (await get('/screen')).elements;
const until = async (predicate, what) => {
  for (let i = 0; i < 100; ++i) {
    const found = (await screen()).find(predicate);
    if (found) return found;
    await sleep(100);
  }
  throw new Error(`${what} did not show`);
};
const gone = async predicate => { while ((await screen()).some(predicate)) await sleep(100); await sleep(300); };

const browser = await puppeteer.connect({ browserURL: `http://127.0.0.1:${devtools}`, defaultViewport: null });
const topPage = async () => {
  const { pages } = await get('/status');
  for (;;) {
    for (const target of browser.targets().filter(t => t.type() === 'page')) {
      const page = await target.page();
      if (page.url() === pages.at(-1).url) return page;
    }
    await sleep(100);
  }
};
const inPage = async selector => {
  const view = await until(e => e.role === 'webPage', 'the page');
  const page = await topPage();
  await page.waitForSelector(selector);
  const rect = await page.$eval(selector, e => { const r = e.getBoundingClientRect(); return { x: r.x, y: r.y, width: r.width, height: r.height }; });
  return { x: view.rect.x + rect.x + rect.width / 2, y: view.rect.y + rect.y + rect.height / 2 };
};
// Turns a wheel by dragging it slowly, as a finger does, by some rows.
const turn = async (wheel, rows) => {
  const from = centre(wheel.rect);
  await pointTo(from);
  xdo('mousedown', 1);
  for (let step = 1; step <= 10; ++step) {
    xdo('mousemove', ...at({ x: from.x, y: from.y - (rows * 40 * step) / 10 }));
    await sleep(40);
  }
  await sleep(200);
  xdo('mouseup', 1);
  await sleep(1200);
};
const openDemo = async name => {
  await click(await inPage(`a[href="demo/${name}.html"]`));
  await sleep(800);
};

await sleep(1500);
await openDemo('pickers');
await click(await inPage('#date-open'));
for (const [name, rows] of [['dateWheelYears', 2], ['dateWheelMonths', 3], ['dateWheelDays', 1]]) {
  await turn(await until(e => e.role === 'wheel' && e.name === name, name), rows);
}
await click(centre((await until(e => e.role === 'button' && e.name === '确定', 'the confirm button')).rect));
await gone(e => e.role === 'wheel');
await click(await inPage('#list-open'));
await turn(await until(e => e.role === 'wheel', 'the list wheel'), 1);
await click(centre((await until(e => e.role === 'button' && e.name === '确定', 'the confirm button')).rect));
await gone(e => e.role === 'wheel');
await click(await inPage('a.home'));
await sleep(800);
await openDemo('storage');
await click(await inPage('#map-set'));
await click(await inPage('#map-read'));
await sleep(500);
await pointTo(await inPage('#map-output'));
xdo('key', 'ctrl+shift+c');
await sleep(500);
await click(await inPage('a.home'));
await sleep(800);
await openDemo('page');
await click(await inPage('#page-open'));
await sleep(1500);
xdo('key', 'alt+Left');
await sleep(1500);
await pointTo(await inPage('#page-returned'));
xdo('key', 'ctrl+shift+c');
await sleep(800);
browser.disconnect();
lumo.kill('SIGTERM');
await new Promise(done => lumo.on('exit', done));
process.stdout.write(readFileSync(out, 'utf8'));
