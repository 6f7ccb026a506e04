// The client waits on the endpoint's events and on lumo-debug's pipe, never on a timer of its own,
// and a launch a test forgot to close does not keep the runner alive.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { once } from 'node:events';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launch } from '../index.js';

const forgetful = join(dirname(fileURLToPath(import.meta.url)), 'fixtures', 'forget-close.test.js');

const ownFiles = /\/testing\/(index|playwright|network)\.js:/;

// Runs the wait with every setTimeout, setInterval and AbortSignal.timeout of the client's own
// files counted. (Timers alive meanwhile are not the client's to answer for: Puppeteer keeps one per
// protocol call in flight, and fetch's connections keep their own.)
async function withoutTimers(wait) {
  const started = [];
  const counted = (name, start) => (...args) => {
    const stack = new Error(name).stack;
    if (ownFiles.test(stack) && !stack.includes('node_modules')) started.push(stack);
    return start(...args);
  };
  const saved = { setTimeout: globalThis.setTimeout, setInterval: globalThis.setInterval };
  const savedSignalTimeout = AbortSignal.timeout;
  for (const name of Object.keys(saved)) globalThis[name] = counted(name, saved[name]);
  AbortSignal.timeout = counted('AbortSignal.timeout', savedSignalTimeout.bind(AbortSignal));
  try {
    return await wait();
  } finally {
    Object.assign(globalThis, saved);
    AbortSignal.timeout = savedSignalTimeout;
    assert.deepEqual(started, [], 'timers the client started while waiting');
  }
}

let lumo;
before(async () => { lumo = await launch(); });
after(() => lumo.close());

test('waitForEvent, reset(), page() and playwrightPage() wait with no timer of the client', async () => {
  const page = await lumo.page();
  // The page speaks later; the client waits in one long poll until it does.
  await page.evaluate(() => { setTimeout(() => console.log('later'), 300); });
  await withoutTimers(async () => {
    assert.equal((await lumo.waitForEvent('console', event => event.text === 'later')).text, 'later');
  });
  await withoutTimers(() => lumo.reset());
  await (await lumo.page()).evaluate(() => { lumo.exec('Page', 'loadUrl', [{ url: 'demo/device.html' }]); });
  const pushed = await withoutTimers(() => lumo.page());
  assert.match(pushed.url(), /demo\/device\.html$/);
  const playwright = await withoutTimers(() => lumo.playwrightPage(0));
  assert.match(playwright.url(), /index\.html$/);
});

test('a test file that never closes its launch ends, and says what it ended', { timeout: 120000 }, async () => {
  // A runner of its own, not a test of this one.
  const env = { ...process.env };
  delete env.NODE_TEST_CONTEXT;
  const runner = spawn(process.execPath, ['--test', forgetful], { env, stdio: ['ignore', 'pipe', 'pipe'] });
  let said = '';
  runner.stdout.on('data', chunk => { said += chunk; });
  runner.stderr.on('data', chunk => { said += chunk; });
  const [code] = await once(runner, 'exit');
  assert.equal(code, 0, said);
  assert.match(said, /lumo-debug \(pid \d+\) was never closed; ended as the test process exits/);
});
