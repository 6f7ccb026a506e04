// Every JavaScript example of the README's test section, docs/testing.md and docs/bundlers.md is a file of the
// sample's suites (app/sample/tests/docs/, and the Playwright Test files of app/sample/playwright/),
// shown exactly, so an example that breaks fails a suite.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync, readdirSync } from 'node:fs';
import { join, dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');
const examplesDir = 'app/sample/tests/docs';
const filesOf = (dir, suffix) => readdirSync(join(root, dir)).filter(name => name.endsWith(suffix))
  .map(name => ({ name: `${dir}/${name}`, code: readFileSync(join(root, dir, name), 'utf8') }));
const examples = [...filesOf(examplesDir, '.test.js'), ...filesOf('app/sample/playwright', '.pw.mjs')];

// The part of a document from a heading to the next heading of its level; the whole without one.
function section(text, heading) {
  if (!heading) return text;
  const start = text.indexOf(`\n${heading}\n`);
  assert.ok(start >= 0, `no heading '${heading}'`);
  const level = heading.split(' ')[0];
  const end = text.indexOf(`\n${level} `, start + heading.length + 2);
  return text.slice(start, end < 0 ? undefined : end);
}

const codeBlocks = text => [...text.matchAll(/^```js\n([\s\S]*?)^```$/gm)].map(match => match[1]);

const documents = [
  { file: 'README.md', heading: '## Testing an application end to end' },
  { file: 'docs/testing.md' },
  { file: 'docs/bundlers.md' },
];
const shown = documents.flatMap(({ file, heading }) =>
  codeBlocks(section(readFileSync(join(root, file), 'utf8'), heading)).map((code, index) => ({ file, index, code })));

for (const { file, heading } of documents) {
  test(`${file}${heading ? ` (${heading})` : ''}: every example is a file of ${examplesDir}`, () => {
    const blocks = shown.filter(block => block.file === file);
    assert.ok(blocks.length > 0, `${file} shows no example`);
    for (const { index, code } of blocks) {
      assert.ok(examples.some(example => example.code === code),
                `example ${index + 1} of ${file} is no file of ${examplesDir} or app/sample/playwright:\n${code}`);
    }
  });
}

test(`every file of ${examplesDir} is shown in a document`, () => {
  for (const { name, code } of examples.filter(example => example.name.startsWith(examplesDir))) {
    assert.ok(shown.some(block => block.code === code), `${name} is shown nowhere, or differs`);
  }
});
