// Budgets of the automation endpoint and its client, measured against lumo-debug itself in the same
// run: launch() against the process's own start, tap on a native button to the page's callback,
// reset(), and the main process's memory over 1000 taps and selects.
// Run: node bench/bench_automation.mjs (after cd testing && npm ci, with lumo-debug built).
import { spawn } from 'node:child_process';
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launch, defaultExecutable } from '../testing/index.js';

const sampleApp = fileURLToPath(new URL('../app/sample', import.meta.url));
// LUMO_BENCH_SHORT: small counts, to prove the benchmark still runs.
const short = !!process.env.LUMO_BENCH_SHORT && process.env.LUMO_BENCH_SHORT !== '0';
const count = (full, brief) => (short ? brief : full);
const runs = Number(process.env.RUNS ?? count(7, 1));
const median = values => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const rssKb = pid => Number(/VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${pid}/status`, 'utf8'))[1]);

// The sample with a start page that says when it has loaded.
const app = mkdtempSync(join(tmpdir(), 'lumo-bench-app-'));
cpSync(sampleApp, app, { recursive: true });
writeFileSync(join(app, 'www', 'ready.html'),
  '<!DOCTYPE html><title>ready</title><script>addEventListener("load", () => console.log("bench-ready"))</script>');

function ownStart() {
  return new Promise((done, fail) => {
    const home = mkdtempSync(join(tmpdir(), 'lumo-bench-home-'));
    const started = performance.now();
    const child = spawn(defaultExecutable(), ['--headless', '--app', app, '--home', home, '--start-page', 'ready.html'],
      { env: { ...process.env, QT_QPA_PLATFORM: 'offscreen', QTWEBENGINE_DISABLE_SANDBOX: '1' } });
    child.stderr.on('data', chunk => {
      if (String(chunk).includes('bench-ready')) {
        const ms = performance.now() - started;
        child.kill('SIGKILL');
        child.on('exit', () => { rmSync(home, { recursive: true, force: true }); done(ms); });
      }
    });
    child.on('error', fail);
  });
}

async function launchTime() {
  const started = performance.now();
  const lumo = await launch({ app, args: ['--start-page', 'ready.html'] });
  const ms = performance.now() - started;
  await lumo.close();
  return ms;
}

const own = [];
const launched = [];
for (let i = 0; i < runs; ++i) {
  own.push(await ownStart());
  launched.push(await launchTime());
}
console.log(`start: lumo-debug alone ${median(own).toFixed(0)} ms, launch() ${median(launched).toFixed(0)} ms, ` +
            `ratio ${(median(launched) / median(own)).toFixed(2)} (medians of ${runs})`);

const lumo = await launch({ args: ['--start-page', 'demo/pickers.html'] });
const page = await lumo.page();

// Tap on the list picker's done button until the page's callback logs: the event's time is taken
// in lumo-debug when the console message arrives.
const taps = [];
const tapCount = count(30, 3);
for (let i = 0; i < tapCount; ++i) {
  await page.evaluate(() => lumo.exec('Picker', 'oneSelect', [[{ key: 'a', value: 'Apple' }], 'a'],
    m => console.log('bench-callback ' + m)));
  await lumo.waitFor({ role: 'button', name: '确定' });
  await new Promise(done => setTimeout(done, 350)); // the panel has slid in
  const started = Date.now();
  await lumo.tap({ role: 'button', name: '确定' });
  // A loaded machine can hold the callback back for seconds: a late one is measured, not lost. The
  // event's text can begin with the caller's place between two U+2063 marks.
  const event = await lumo.waitForEvent('console', e => e.text.includes('bench-callback'),
    { timeoutMs: 30000 });
  taps.push(event.time - started);
  await lumo.waitFor({ role: 'wheel', gone: true });
}
console.log(`tap on a native button -> the page's callback: median ${median(taps)} ms (${tapCount} taps)`);

const resets = [];
const resetCount = count(15, 2);
for (let i = 0; i < resetCount; ++i) {
  const started = performance.now();
  await lumo.reset();
  resets.push(performance.now() - started);
}
console.log(`reset(): median ${median(resets).toFixed(0)} ms (${resetCount} resets, to the start page loaded)`);

// The endpoint idle: how often lumo-debug's main thread wakes while no request waits (the event
// loop's thread; the engine's own threads are left out).
const mainThreadWakes = pid => Number(/^voluntary_ctxt_switches:\s+(\d+)/m.exec(
  readFileSync(`/proc/${pid}/task/${pid}/status`, 'utf8'))[1]);
await new Promise(done => setTimeout(done, 1000));
const wakesBefore = mainThreadWakes(lumo.process.pid);
await new Promise(done => setTimeout(done, 5000));
console.log(`idle: lumo-debug's main thread woke ${mainThreadWakes(lumo.process.pid) - wakesBefore} times in 5 s ` +
            'without a request');

// 1000 taps and selects in a row: taps on the picker's bar (they change nothing), a select every
// tenth time.
await (await lumo.page()).evaluate(() => lumo.exec('Picker', 'oneSelect',
  [[{ key: 'a', value: 'Apple' }, { key: 'b', value: 'Banana' }, { key: 'c', value: 'Cherry' }], 'a'], () => {}));
await lumo.waitFor({ role: 'wheel' });
await new Promise(done => setTimeout(done, 400));
const wheel = (await lumo.screen()).find(e => e.role === 'wheel');
const bar = { x: wheel.rect.x + wheel.rect.width / 2, y: wheel.rect.y - 22 };
const pid = lumo.process.pid;
const inputs = count(1000, 20);
const settled = inputs / 10;
let afterSettled = 0;
for (let i = 1; i <= inputs; ++i) {
  if (i % 10 === 0) await lumo.select({ id: wheel.id }, i % 20 === 0 ? 'Cherry' : 'Banana');
  else await lumo.tap(bar);
  if (i === settled) afterSettled = rssKb(pid);
}
const after1000 = rssKb(pid);
console.log(`memory of lumo-debug: ${(afterSettled / 1024).toFixed(1)} MB after ${settled}, ` +
            `${(after1000 / 1024).toFixed(1)} MB after ${inputs} taps and selects ` +
            `(${((after1000 - afterSettled) / 1024).toFixed(1)} MB more)`);
await lumo.close();
rmSync(app, { recursive: true, force: true });
