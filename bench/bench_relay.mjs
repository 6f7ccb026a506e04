// The DevTools relay's cost: an evaluate round trip (Runtime.evaluate on the top page's target)
// through the automation endpoint's relay, against the same call straight to the engine's inspector
// port, in the same lumo-debug, with the same WebSocket client; and Playwright's page.evaluate through
// the relay (Playwright cannot connect to the inspector straight: the engine refuses
// Browser.setDownloadBehavior). Run: node bench/bench_relay.mjs (after cd testing && npm ci, with
// lumo-debug built). CALLS=N.
import WebSocket from '../testing/node_modules/ws/wrapper.mjs';
import { chromium } from '../testing/node_modules/playwright-core/index.mjs';
import { createServer } from 'node:net';
import { launch } from '../testing/index.js';

const calls = Number(process.env.CALLS ?? 2000);
const median = values => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

function open(url, headers) {
  return new Promise((done, fail) => {
    const socket = new WebSocket(url, { headers, perMessageDeflate: false });
    socket.once('open', () => done(socket));
    socket.once('error', fail);
  });
}

// One Runtime.evaluate round trip on the socket, in milliseconds.
function evaluator(socket) {
  let id = 0;
  return () => new Promise(done => {
    const wanted = ++id;
    const started = performance.now();
    const listen = data => {
      if (JSON.parse(data).id !== wanted) return;
      socket.off('message', listen);
      done(performance.now() - started);
    };
    socket.on('message', listen);
    socket.send(JSON.stringify({ id: wanted, method: 'Runtime.evaluate', params: { expression: `${wanted} + 1` } }));
  });
}

// The inspector's own port, opened as a user would (--remote-debugging): the client opens none.
function freePort() {
  return new Promise(done => {
    const server = createServer().listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => done(port));
    });
  });
}

const inspectorPort = await freePort();
const lumo = await launch({ args: ['--remote-debugging', String(inspectorPort)] });
try {
  const auth = { Authorization: `Bearer ${lumo._token}` };
  const list = await (await fetch(`${lumo.baseUrl}json/list`, { headers: auth })).json();
  const page = list.find(target => target.type === 'page');
  const relayed = await open(page.webSocketDebuggerUrl, auth);
  const straight = await open(`ws://127.0.0.1:${inspectorPort}/devtools/page/${page.id}`);
  const relay = evaluator(relayed);
  const inspector = evaluator(straight);
  for (let i = 0; i < 100; ++i) await relay(), await inspector();
  // Call by call in turn, the order swapped every other pair, so that neither side has the quieter
  // moments of a shared machine.
  const results = { relay: [], inspector: [] };
  for (let i = 0; i < 2 * calls; ++i) {
    const pair = i % 2 ? [['inspector', inspector], ['relay', relay]] : [['relay', relay], ['inspector', inspector]];
    for (const [name, call] of pair) results[name].push(await call());
  }
  relayed.close();
  straight.close();
  const relayMedian = median(results.relay);
  const inspectorMedian = median(results.inspector);
  console.log(`Runtime.evaluate round trip, median of ${results.relay.length}: relay ${relayMedian.toFixed(3)} ms, ` +
              `inspector ${inspectorMedian.toFixed(3)} ms, ratio ${(relayMedian / inspectorMedian).toFixed(2)} (budget 1.2)`);
  const browser = await chromium.connectOverCDP(lumo.baseUrl, { headers: auth });
  const top = await lumo.playwrightPage();
  const playwright = [];
  for (let i = 0; i < calls; ++i) {
    const started = performance.now();
    await top.evaluate(n => n + 1, i);
    playwright.push(performance.now() - started);
  }
  console.log(`Playwright page.evaluate through the relay, median of ${calls}: ${median(playwright).toFixed(3)} ms`);
  await browser.close();
} finally {
  await lumo.close();
}
