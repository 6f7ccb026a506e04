// One door: while a test runs, a local process without the token can neither drive the native side
// (the endpoint answers 401) nor run script in a page (the relay refuses the upgrade, and the
// engine's inspector, opened for the relay alone, lets no connection of another process through).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, readdirSync, readlinkSync } from 'node:fs';
import { connect, createServer } from 'node:net';
import WebSocket from '../node_modules/ws/wrapper.mjs';
import { launch } from '../index.js';

// The TCP ports a process listens on, from the kernel's table and the process's descriptors.
function listeningPorts(pid) {
  const inodes = new Set(readdirSync(`/proc/${pid}/fd`).map(fd => {
    try { return /^socket:\[(\d+)\]$/.exec(readlinkSync(`/proc/${pid}/fd/${fd}`))?.[1]; } catch { return undefined; }
  }).filter(Boolean));
  return readFileSync('/proc/net/tcp', 'utf8').trim().split('\n').slice(1).map(line => line.trim().split(/\s+/))
    .filter(([, local, , state, , , , , , inode]) => state === '0A' && inodes.has(inode) && local.startsWith('0100007F:'))
    .map(([, local]) => parseInt(local.split(':')[1], 16));
}

// What a local process gets when it asks the port for the inspector's version: an answer, a
// refusal, or, when nothing comes within the time, nothing (a connection attempt left unanswered).
function askStraight(port, ms = 3000) {
  return new Promise(done => {
    const socket = connect(port, '127.0.0.1');
    const timer = setTimeout(() => { socket.destroy(); done('nothing'); }, ms);
    socket.on('connect', () => socket.write('GET /json/version HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n'));
    socket.on('data', data => { clearTimeout(timer); socket.destroy(); done(`answered ${String(data).split('\r')[0]}`); });
    socket.on('error', error => { clearTimeout(timer); done(`refused (${error.code})`); });
  });
}

function freePort() {
  return new Promise(done => {
    const server = createServer().listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => done(port));
    });
  });
}

let lumo;
before(async () => { lumo = await launch(); });
after(() => lumo.close());

test('without the token, neither the endpoint nor the relay lets a local process in', async () => {
  for (const path of ['status', 'screen', 'json/version', 'json/list']) {
    const response = await fetch(new URL(path, lumo.baseUrl));
    assert.equal(response.status, 401, path);
  }
  const { webSocketDebuggerUrl } = await (await fetch(new URL('json/version', lumo.baseUrl),
    { headers: { Authorization: `Bearer ${lumo._token}` } })).json();
  const refused = await new Promise(done => {
    const socket = new WebSocket(webSocketDebuggerUrl);
    socket.on('unexpected-response', (request, response) => done(response.statusCode));
    socket.on('open', () => { socket.close(); done('open'); });
    socket.on('error', () => {});
  });
  assert.equal(refused, 401);
});

test("the engine's inspector answers no other process, while the relay still reaches it", async () => {
  const endpoint = Number(new URL(lumo.baseUrl).port);
  const others = listeningPorts(lumo.process.pid).filter(port => port !== endpoint);
  assert.ok(others.length > 0, 'the inspector listens');
  for (const port of others) assert.doesNotMatch(await askStraight(port), /^answered/, `port ${port}`);
  assert.equal(await (await lumo.page()).evaluate(() => 1 + 1), 2);
});

test('an inspector opened with --remote-debugging is said to have no token', async () => {
  const port = await freePort();
  const opened = await launch({ args: ['--remote-debugging', String(port)] });
  try {
    assert.ok(opened.logTail(200).some(line => line.includes(`127.0.0.1:${port} has no token`)), opened.logTail(200).join('\n'));
    assert.match(await askStraight(port), /^answered HTTP\/1.1 200/);
  } finally {
    await opened.close();
  }
});
