// A script the engine rejects for its syntax gets one log line naming its file, relative to www/, and
// the line where the engine stopped. (The engine says nothing of a stylesheet it cannot read whole:
// fixtures/syntax/www/css/unclosed.css is there to show that it adds no line.)
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { fileURLToPath } from 'node:url';
import { launch } from './support.js';

let lumo;
before(async () => { lumo = await launch({ app: fileURLToPath(new URL('fixtures/syntax/', import.meta.url)) }); });
after(() => lumo?.close());

test('each rejected script: one line with its file and line', async () => {
  await lumo.waitForEvent('log', event => event.text.includes('after the bad ones'));
  await lumo.waitForEvent('log', event => event.text.includes('index.html:9'));
  const rejected = (await lumo.events()).filter(event => event.type === 'log' && /SyntaxError|unclosed\.css/.test(event.text));
  assert.deepEqual(rejected.map(event => event.text).sort(), [
    "[page error index.html:9] Uncaught SyntaxError: Unexpected token '='",
    "[page error js/module.js:2] Uncaught SyntaxError: Unexpected token '='",
    '[page error js/unclosed.js:3] Uncaught SyntaxError: Unexpected end of input',
  ]);
  assert.ok(rejected.every(event => event.level === 'error'));
});
