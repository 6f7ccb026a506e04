// The DevTools relay's cost: a Playwright page.evaluate round trip through the automation endpoint's
// relay, against the same call straight to the engine's inspector port, in the same lumo-debug.
// Run: node bench/bench_relay.mjs (after cd testing && npm ci, with lumo-debug built). CALLS=N.
import { chromium } from '../testing/node_modules/playwright-core/index.mjs';
import { launch } from '../testing/index.js';

const calls = Number(process.env.CALLS ?? 2000);
const median = values => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

async function roundTrips(browser) {
  const page = browser.contexts().flatMap(context => context.pages())[0];
  for (let i = 0; i < 100; ++i) await page.evaluate(n => n + 1, i);
  const times = [];
  for (let i = 0; i < calls; ++i) {
    const started = performance.now();
    await page.evaluate(n => n + 1, i);
    times.push(performance.now() - started);
  }
  return times;
}

const lumo = await launch();
try {
  const relayed = await chromium.connectOverCDP(lumo.baseUrl, { headers: { Authorization: `Bearer ${lumo._token}` } });
  const straight = await chromium.connectOverCDP(`http://127.0.0.1:${lumo.devtoolsPort}`);
  const results = {};
  // Interleaved halves, so that neither side has the quieter machine.
  for (const [name, browser] of [['relay', relayed], ['inspector', straight], ['relay', relayed], ['inspector', straight]])
    (results[name] ??= []).push(...await roundTrips(browser));
  const relay = median(results.relay);
  const inspector = median(results.inspector);
  console.log(`page.evaluate round trip, median of ${results.relay.length}: relay ${relay.toFixed(3)} ms, ` +
              `inspector ${inspector.toFixed(3)} ms, ratio ${(relay / inspector).toFixed(2)} (budget 1.2)`);
  await relayed.close();
  await straight.close();
} finally {
  await lumo.close();
}
