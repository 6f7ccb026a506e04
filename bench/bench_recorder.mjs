// Whether recording costs the bridge anything: the round trip of a call answered at once (Hashmap
// readAll of a map without a file) from a page, in lumo-debug without and with --record, in
// alternating rounds; medians per call. The page script of the recorder listens only to clicks,
// typing and choices, so the ratio should be 1 within the noise.
// Run: node bench/bench_recorder.mjs (after cd testing && npm ci, with lumo-debug built).
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launch } from '../testing/index.js';

const rounds = Number(process.env.ROUNDS ?? 7);
const callsPerRound = Number(process.env.CALLS ?? 500);
const median = values => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const folder = mkdtempSync(join(tmpdir(), 'lumo-bench-recorder-'));

// Milliseconds per call, one call after another.
async function roundTrip(page) {
  return page.evaluate(async count => {
    const started = performance.now();
    for (let i = 0; i < count; ++i) await lumo.call('Hashmap', 'readAll', 'no such map').catch(() => {});
    return (performance.now() - started) / count;
  }, callsPerRound);
}

const plain = await launch({ args: ['--start-page', 'demo/storage.html'] });
const recording = await launch({ args: ['--start-page', 'demo/storage.html', '--record', join(folder, 'r.test.js')] });
const pages = { plain: await plain.page(), recording: await recording.page() };
await roundTrip(pages.plain);
await roundTrip(pages.recording);
const times = { plain: [], recording: [] };
for (let round = 0; round < rounds; ++round) {
  for (const name of round % 2 ? ['recording', 'plain'] : ['plain', 'recording']) {
    times[name].push(await roundTrip(pages[name]));
  }
}
await plain.close();
await recording.close();
rmSync(folder, { recursive: true, force: true });
const without = median(times.plain);
const withRecording = median(times.recording);
console.log(`bridge round trip: without --record ${without.toFixed(3)} ms, with ${withRecording.toFixed(3)} ms, ` +
            `ratio ${(withRecording / without).toFixed(2)} (medians of ${rounds} rounds of ${callsPerRound} calls)`);
