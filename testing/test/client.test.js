// The client against a stand-in endpoint: how it finds lumo-debug, how a failing request reports, and
// how it reads events.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, readFileSync, readdirSync, writeFileSync, chmodSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launch, findExecutable, LumoError } from '../index.js';

const fake = join(dirname(fileURLToPath(import.meta.url)), 'fixtures', 'fake-lumo-debug.js');
const scratch = () => mkdtempSync(join(tmpdir(), 'lumo-client-test-'));
const sleep = ms => new Promise(done => setTimeout(done, ms));

function requestsOf(file) {
  return existsSync(file) ? readFileSync(file, 'utf8').trim().split('\n').filter(Boolean) : [];
}

async function launchFake(env, options = {}) {
  const dir = scratch();
  const requests = join(dir, 'requests');
  const artifactsDir = join(dir, 'artifacts');
  const started = launch({ executable: fake, artifactsDir, env: { FAKE_REQUESTS: requests, ...env }, ...options });
  return { started, requests, artifactsDir };
}

test('findExecutable: executable, LUMO_DEBUG, the build tree, then PATH', () => {
  const empty = scratch();
  const bin = scratch();
  const onPath = join(bin, 'lumo-debug');
  writeFileSync(onPath, '#!/bin/sh\n');
  chmodSync(onPath, 0o755);
  const repository = scratch();
  mkdirSync(join(repository, 'app'));
  writeFileSync(join(repository, 'app', 'main.cpp'), '');
  const cases = [
    { given: { executable: fake, env: { LUMO_DEBUG: onPath } }, answer: fake },
    { given: { env: { LUMO_DEBUG: onPath, PATH: empty }, repository: empty }, answer: onPath },
    { given: { env: { PATH: `${empty}:${bin}` }, repository: empty }, answer: onPath },
    { given: { executable: 'lumo-debug', env: { PATH: bin } }, answer: onPath },
    { given: { executable: join(empty, 'lumo-debug') }, error: /launch\(\{executable\}\) names .*lumo-debug, which is not/ },
    { given: { env: { LUMO_DEBUG: join(empty, 'nothing') } }, error: /LUMO_DEBUG names .*nothing, which is not/ },
    { given: { env: { PATH: empty }, repository },
      error: /launch\(\{executable\}\): not given[\s\S]*LUMO_DEBUG[\s\S]*build tree: no .*build\/app\/lumo-debug[\s\S]*PATH/ },
    { given: { env: { PATH: empty }, repository: empty }, error: /build tree: .* is no Lumo repository/ },
  ];
  for (const { given, answer, error } of cases) {
    if (error) assert.throws(() => findExecutable(given), e => e instanceof LumoError && error.test(e.message),
                             JSON.stringify(given));
    else assert.equal(findExecutable(given), answer, JSON.stringify(given));
  }
});

for (const status of [401, 500]) {
  test(`a lasting ${status} fails the call once, with at most one screenshot, and nothing after`, async () => {
    const { started, requests, artifactsDir } = await launchFake({ FAKE_STATUS: String(status) });
    await assert.rejects(started, error => {
      assert.equal(error.status, status);
      assert.match(error.message, new RegExp(`^GET /status: The fake answers ${status}\\.`));
      assert.match(error.message, /Screenshot: \(none could be taken\)/);
      return true;
    });
    const seen = requestsOf(requests);
    await sleep(300);
    assert.deepEqual(requestsOf(requests), seen, 'requests after the failure');
    assert.deepEqual(seen, ['GET /status', 'GET /screenshot']);
    assert.ok(!existsSync(artifactsDir) || readdirSync(artifactsDir).length === 0);
  });
}

test("a caller's LUMO_AUTOMATION_TOKEN does not replace the client's own", async () => {
  const { started } = await launchFake({ LUMO_AUTOMATION_TOKEN: 'the-callers-own-token-0123' });
  const lumo = await started;
  assert.equal((await lumo.status()).pages[0].pageId, 'p1');
  await lumo.close();
});

test('events: console events pass as the journal gives them; log levels named as console names them', async () => {
  const repository = scratch();
  mkdirSync(join(repository, 'app'));
  writeFileSync(join(repository, 'app', 'main.cpp'), '');
  const cases = [
    { sent: { type: 'console', page: 'p1', level: 'warning', text: 'picked 2024', source: 'file:///www/demo/a.js', line: 29 },
      read: { text: 'picked 2024', source: 'file:///www/demo/a.js', line: 29, level: 'warning' } },
    { sent: { type: 'console', page: 'p1', level: 'error', text: 'Uncaught TypeError: x' },
      read: { text: 'Uncaught TypeError: x', level: 'error' } },
    { sent: { type: 'log', text: '[page warning demo/a.js:3] low' }, read: { level: 'warning' } },
    { sent: { type: 'log', text: '[page error] broken' }, read: { level: 'error' } },
    { sent: { type: 'log', text: '[qt debug qt.qpa] noise' }, read: { level: 'debug' } },
    { sent: { type: 'log', text: '[page] hello' }, read: { level: 'info' } },
    { sent: { type: 'log', text: 'Plugin Device loaded.' }, read: { level: 'info' } },
  ];
  const events = cases.map(({ sent }, index) => ({ seq: index + 1, time: 0, ...sent }));
  const { started } = await launchFake({ FAKE_EVENTS: JSON.stringify(events) });
  const lumo = await started;
  const read = await lumo.events();
  cases.forEach(({ sent, read: expected }, index) => {
    for (const [member, value] of Object.entries(expected)) {
      assert.equal(read[index][member], value, `${sent.text}: ${member}`);
    }
    if (!('line' in expected)) assert.equal(read[index].line, undefined, `${sent.text}: line`);
  });
  await lumo.close();
});
