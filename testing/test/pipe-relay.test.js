// The Chromium engine's relay over the browser's pipe: behind the endpoint's token, no port of the
// browser's own, and each client's sessions its own (answers and events reach it alone; another's
// session cannot be driven), while the pipe's own session, which the pages run on, is never disturbed.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, readdirSync, readlinkSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import WebSocket from '../node_modules/ws/wrapper.mjs';
import { launch } from '../index.js';

// The run's processes: lumo-debug and everything it started.
function processTree(pid) {
  const children = readdirSync(`/proc/${pid}/task`).flatMap(task => {
    try { return readFileSync(`/proc/${pid}/task/${task}/children`, 'utf8').trim().split(/\s+/).filter(Boolean); } catch { return []; }
  });
  return [pid, ...children.flatMap(child => processTree(Number(child)))];
}

function socketInodes(pid) {
  let fds = [];
  try { fds = readdirSync(`/proc/${pid}/fd`); } catch { return []; }
  return fds.map(fd => {
    try { return /^socket:\[(\d+)\]$/.exec(readlinkSync(`/proc/${pid}/fd/${fd}`))?.[1]; } catch { return undefined; }
  }).filter(Boolean);
}

// The TCP ports the processes listen on, from the kernel's tables and the processes' descriptors.
function listeningPorts(pids) {
  const inodes = new Set(pids.flatMap(socketInodes));
  return ['/proc/net/tcp', '/proc/net/tcp6'].flatMap(file => readFileSync(file, 'utf8').trim().split('\n').slice(1))
    .map(line => line.trim().split(/\s+/))
    .filter(([, , , state, , , , , , inode]) => state === '0A' && inodes.has(inode))
    .map(([, local]) => parseInt(local.split(':').at(-1), 16));
}

// A raw DevTools client: commands with ids of its own, everything it hears kept.
async function devtoolsClient(url, token) {
  const socket = new WebSocket(url, { headers: { Authorization: `Bearer ${token}` } });
  await new Promise((done, fail) => { socket.once('open', done); socket.once('error', fail); });
  const heard = [];
  const waiting = new Map();
  socket.on('message', data => {
    const message = JSON.parse(String(data));
    heard.push(message);
    if (message.id !== undefined && waiting.has(message.id)) waiting.get(message.id)(message);
  });
  let nextId = 1;
  return {
    heard,
    socket,
    send(method, params = {}, sessionId) {
      const id = nextId++;
      socket.send(JSON.stringify({ id, method, params, ...(sessionId ? { sessionId } : {}) }));
      return new Promise(done => waiting.set(id, done));
    },
    close() {
      return new Promise(done => { socket.once('close', done); socket.close(); });
    },
  };
}

let lumo;
let version;
before(async () => {
  lumo = await launch({ engine: 'chromium', args: ['--start-page', 'demo/page.html'] });
  version = await (await fetch(new URL('json/version', lumo.baseUrl),
    { headers: { Authorization: `Bearer ${lumo._token}` } })).json();
});
after(() => lumo?.close());

test('without the token nothing is listed nor relayed, and no process of the run listens but the endpoint', async () => {
  for (const path of ['json/version', 'json/list', 'json']) {
    assert.equal((await fetch(new URL(path, lumo.baseUrl))).status, 401, path);
  }
  const [target] = await (await fetch(new URL('json/list', lumo.baseUrl),
    { headers: { Authorization: `Bearer ${lumo._token}` } })).json();
  for (const url of [version.webSocketDebuggerUrl, target.webSocketDebuggerUrl]) {
    const refused = await new Promise(done => {
      const socket = new WebSocket(url);
      socket.on('unexpected-response', (request, response) => done(response.statusCode));
      socket.on('open', () => { socket.close(); done('open'); });
      socket.on('error', () => {});
    });
    assert.equal(refused, 401, url);
  }
  const tree = processTree(lumo.process.pid);
  assert.ok(tree.length > 1, 'the browser runs beside lumo-debug');
  assert.deepEqual(listeningPorts(tree), [Number(new URL(lumo.baseUrl).port)]);
});

test("a client hears its own sessions only and cannot drive another's; the pages go on when it leaves", async () => {
  const { targetId } = (await lumo.status()).pages.at(-1);
  const first = await devtoolsClient(version.webSocketDebuggerUrl, lumo._token);
  const second = await devtoolsClient(version.webSocketDebuggerUrl, lumo._token);
  const { result: { sessionId } } = await first.send('Target.attachToTarget', { targetId, flatten: true });
  await first.send('Runtime.enable', {}, sessionId);
  // The same command ids on both connections: each hears its own answer.
  const [mine, theirs] = await Promise.all([
    first.send('Runtime.evaluate', { expression: '"first"', returnByValue: true }, sessionId),
    second.send('Runtime.evaluate', { expression: '"second"', returnByValue: true }, sessionId),
  ]);
  assert.equal(mine.result.result.value, 'first');
  assert.match(theirs.error.message, /Session with given id not found/);
  assert.equal(second.heard.filter(message => message.sessionId === sessionId && message.method).length, 0,
    "the other client hears nothing of the first one's session");
  assert.ok(first.heard.some(message => message.method === 'Runtime.executionContextCreated' && message.sessionId === sessionId));
  // Paused new pages would wait for a client that has left.
  await first.send('Target.setAutoAttach', { autoAttach: true, waitForDebuggerOnStart: true, flatten: true });
  await first.close();
  await second.close();

  const page = await lumo.page();
  await page.evaluate(() => console.log('still heard by lumo-debug'));
  await lumo.waitForEvent('console', event => event.text === 'still heard by lumo-debug');
  await page.evaluate(() => document.querySelector('#page-open').click());
  const pushed = await lumo.waitForEvent('pageLoaded', event => event.pageId !== 'p1', { timeoutMs: 15000 });
  assert.match(pushed.url, /page2/);
  assert.equal(await (await lumo.page()).evaluate(() => 2 + 2), 4);
});

test('a client of one page is relayed to that page alone; a target not listed is refused', async () => {
  const auth = { headers: { Authorization: `Bearer ${lumo._token}` } };
  const list = await (await fetch(new URL('json/list', lumo.baseUrl), auth)).json();
  const { targetId } = (await lumo.status()).pages.at(0);
  const entry = list.find(target => target.id === targetId);
  assert.ok(entry && list.every(target => target.type === 'page'), JSON.stringify(list));
  const client = await devtoolsClient(entry.webSocketDebuggerUrl, lumo._token);
  const answer = await client.send('Runtime.evaluate', { expression: 'location.pathname', returnByValue: true });
  assert.equal(answer.result.result.value, '/demo/page.html');
  assert.equal(answer.sessionId, undefined, 'the page session is the connection itself');
  await client.close();
  const refused = await new Promise(done => {
    const socket = new WebSocket(entry.webSocketDebuggerUrl.replace(targetId, 'F'.repeat(32)), auth);
    socket.on('unexpected-response', (request, response) => done(response.statusCode));
    socket.on('open', () => { socket.close(); done('open'); });
    socket.on('error', () => {});
  });
  assert.equal(refused, 404);
});

// A PNG's size, from its header.
const pngSize = picture => ({ width: picture.readUInt32BE(16), height: picture.readUInt32BE(20) });

// Playwright's pictures: app/sample/playwright-current/ (the current Playwright is not this folder's).
// The browser takes a page's picture at its own drawing scale (2, as for the window), and puts a
// page's emulation back to the asking session's (none) after a capture beyond the viewport: the page
// then sets its own again.
test("pictures of a page through the relay leave it the phone; the screen's picture is the screen", async () => {
  const page = await lumo.page();
  const phone = () => page.evaluate(() => ({
    width: innerWidth, ratio: devicePixelRatio, coarse: matchMedia('(pointer: coarse)').matches,
  }));
  assert.deepEqual(await phone(), { width: 375, ratio: 2, coarse: true });
  const ofPage = Buffer.from(await page.screenshot());
  assert.equal(ofPage.subarray(1, 4).toString(), 'PNG');
  // The screen below the status bar: 375 × 647 points.
  assert.deepEqual(pngSize(ofPage), { width: 750, height: 1294 });
  const whole = Buffer.from(await page.screenshot({ fullPage: true }));
  assert.equal(pngSize(whole).width, 750);
  await page.waitForFunction(() => devicePixelRatio === 2 && innerWidth === 375, { timeout: 10000 });
  assert.deepEqual(await phone(), { width: 375, ratio: 2, coarse: true });
  const screen = join(mkdtempSync(join(tmpdir(), 'lumo-pipe-relay-')), 'screen.png');
  const { width, height } = (await lumo.status()).screen;
  const picture = readFileSync(await lumo.screenshot(screen));
  assert.equal(pngSize(picture).width / pngSize(picture).height, width / height);
});
