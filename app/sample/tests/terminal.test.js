// The engine's own lines ("[pid:tid:time:ERROR:file.cc(126)] text") reach the terminal through the
// log, with a level, while a person clicks through every demo; never raw. The engine is asked to say
// more than it does by default (its information lines too), so that it has lines to write.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { launch } from './support.js';

const demoDir = fileURLToPath(new URL('../www/demo/', import.meta.url));
const demos = readdirSync(demoDir).filter(name => name.endsWith('.html')).sort();
const rawEngineLine = /^\[\d+:\d+:[\d/.]+:(ERROR|WARNING|INFO|FATAL|VERBOSE\d*):/;
// Buttons that hand a location to the desktop's other applications.
const leavesLumo = '#run-app, #dial';

let lumo;
const terminal = [];
before(async () => {
  lumo = await launch({ env: { QTWEBENGINE_CHROMIUM_FLAGS: '--enable-logging --log-level=0' }, args: ['--verbose'],
                        camera: fileURLToPath(new URL('../camera/qr-code.png', import.meta.url)) });
  // What came before the launch returned (the inspector's line among it), then all that follows.
  terminal.push(...lumo.logTail(Infinity));
  lumo.process.stderr.on('data', chunk => terminal.push(...chunk.split('\n')));
});
after(() => lumo?.close());

for (const demo of demos) {
  test(`clicking through demo/${demo} writes no engine line without a level`, async () => {
    await lumo.reset();
    await (await lumo.page()).evaluate(url => lumo.exec('Page', 'loadUrl', [{ url }]), `demo/${demo}`);
    await lumo.waitForEvent('pagePushed');
    const page = await lumo.page();
    await page.waitForSelector('body');
    // Clicked in the page: a native screen that one opens may hide the page from real input.
    for (const button of await page.$$(`button:not(${leavesLumo})`)) {
      await button.evaluate(element => element.click()).catch(() => {});
      await new Promise(done => setTimeout(done, 100));
    }
    await new Promise(done => setTimeout(done, 500));
    assert.deepEqual(terminal.filter(line => rawEngineLine.test(line)), []);
  });
}

test('the engine lines that come carry their level', () => {
  const engineLines = terminal.filter(line => line.startsWith('[engine '));
  assert.notDeepEqual(engineLines, [], 'the engine wrote no line at all');
  for (const line of engineLines) assert.match(line, /^\[engine (error|warning|info|debug) [^\]]+\] /);
});
