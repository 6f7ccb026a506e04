// The package that an application installs holds the client's modules and what they import, and none
// of the repository's own tests or failure screenshots.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { dirname, join, normalize } from 'node:path';
import { fileURLToPath } from 'node:url';

const client = join(dirname(fileURLToPath(import.meta.url)), '..');

test('npm pack lists no artifacts and no tests, and every module a packed one imports', () => {
  const probe = join(client, 'lumo-test-artifacts', `pack-probe-${process.pid}.png`);
  mkdirSync(dirname(probe), { recursive: true });
  writeFileSync(probe, '');
  let packed;
  try {
    const [report] = JSON.parse(execFileSync('npm', ['pack', '--dry-run', '--json'], { cwd: client, encoding: 'utf8' }));
    packed = report.files.map(file => file.path);
  } finally {
    rmSync(probe);
  }
  assert.deepEqual(packed.filter(path => /^(lumo-test-artifacts|test|node_modules)\//.test(path) || path.endsWith('.png')), []);
  for (const module of packed.filter(path => path.endsWith('.js'))) {
    for (const [, imported] of readFileSync(join(client, module), 'utf8').matchAll(/from '(\.{1,2}\/[^']+)'/g)) {
      assert.ok(packed.includes(normalize(join(dirname(module), imported))), `${module} imports ${imported}, which is not packed`);
    }
  }
});
