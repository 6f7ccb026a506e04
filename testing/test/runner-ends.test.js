// However the test runner ends, SIGKILL too, no lumo-debug nor any of the engine's helper processes
// is left once they have had the time to end (a generous deadline, on a busy machine too); on every
// ordinary end the temporary home is removed too.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { existsSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { once } from 'node:events';

const runner = join(dirname(fileURLToPath(import.meta.url)), 'fixtures', 'hold-launch.js');
const sleep = ms => new Promise(done => setTimeout(done, ms));

// A live (not yet reaped counts as ended) process's parent id, or null.
function parentOf(pid) {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
    const [state, parent] = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    return state === 'Z' ? null : Number(parent);
  } catch {
    return null;
  }
}

function processTree(root) {
  const parents = new Map(readdirSync('/proc').filter(name => /^\d+$/.test(name))
    .map(name => [Number(name), parentOf(name)]));
  const tree = [root];
  for (let i = 0; i < tree.length; ++i) {
    for (const [pid, parent] of parents) if (parent === tree[i]) tree.push(pid);
  }
  return tree;
}

async function leftAfter(pids, ms) {
  const deadline = Date.now() + ms;
  for (;;) {
    const alive = pids.filter(pid => parentOf(pid) !== null);
    if (alive.length === 0 || Date.now() >= deadline) return alive;
    await sleep(50);
  }
}

const endings = [
  { how: 'SIGKILL', end: child => child.kill('SIGKILL'), homeRemoved: false },
  { how: 'SIGTERM', end: child => child.kill('SIGTERM'), homeRemoved: true },
  { how: 'process.exit() without close()', end: child => child.stdin.write('exit\n'), homeRemoved: true },
];

for (const { how, end, homeRemoved } of endings) {
  test(`a runner ended by ${how} leaves no lumo-debug or engine process`, async () => {
    const child = spawn(process.execPath, [runner], { stdio: ['pipe', 'pipe', 'inherit'] });
    const [line] = await Promise.race([once(child.stdout, 'data'),
                                       once(child, 'exit').then(code => { throw new Error(`runner ended: ${code}`); })]);
    const { pid, home } = JSON.parse(String(line));
    const tree = processTree(pid);
    assert.ok(tree.length > 1, 'the engine has helper processes');
    end(child);
    await once(child, 'exit');
    assert.deepEqual(await leftAfter(tree, 30000), [], `left of ${tree.join(', ')}`);
    const kept = existsSync(dirname(home));
    rmSync(dirname(home), { recursive: true, force: true });
    assert.equal(kept, !homeRemoved, `temporary home ${dirname(home)}`);
  });
}
