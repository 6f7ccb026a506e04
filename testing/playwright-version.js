// The Playwright versions that work against each of lumo-debug's engines, and the Playwright a test
// runs with. On QtWebEngine (Chromium 102) a later one connects but then calls what the engine lacks
// (page.click: "Cannot read properties of undefined (reading 'call')"); the Chromium engine follows
// the stable channel and takes the current releases. A version outside the engine's range is refused
// up front with the command that installs one.
import { readFileSync, realpathSync } from 'node:fs';
import { createRequire } from 'node:module';
import { pathToFileURL } from 'node:url';

const ranges = {
  qtwebengine: { lowest: [1, 40], below: [1, 50], install: '1.49', engine: "lumo-debug's engine (Chromium 102)" },
  chromium: { lowest: [1, 50], install: 'latest', engine: "lumo-debug's Chromium engine" },
};

const before = ([major, minor], [otherMajor, otherMinor]) =>
  major < otherMajor || (major === otherMajor && minor < otherMinor);

/** The engine a launch with these options runs on, as lumo-debug chooses it. */
export function engineOf(options = {}) {
  return options.engine ?? options.env?.LUMO_ENGINE ?? process.env.LUMO_ENGINE ?? 'qtwebengine';
}

/** Throws when `version` of the package `name` is outside the range that works on the engine. */
export function checkPlaywrightVersion(name, version, engine = 'qtwebengine') {
  const range = ranges[engine] ?? ranges.qtwebengine;
  const [major, minor] = String(version).split('.').map(part => Number.parseInt(part, 10));
  const supported = Number.isInteger(major) && Number.isInteger(minor) &&
    !before([major, minor], range.lowest) && (!range.below || before([major, minor], range.below));
  if (!supported) {
    const wanted = `>=${range.lowest.join('.')}${range.below ? ` <${range.below.join('.')}` : ''}`;
    throw new Error(`${name} ${version} does not work with ${range.engine}: lumo-test ` +
                    `needs ${name} ${wanted}. Install one with: npm i -D ${name}@${range.install}`);
  }
}

// Where a package is looked up: from the Playwright runner that runs the test (the project's own,
// also when lumo-test is linked in from elsewhere, so that one Playwright runs it all), else beside
// lumo-test.
function lookupPlaces(from) {
  let runner;
  try { runner = process.argv[1] && realpathSync(process.argv[1]); } catch { runner = undefined; }
  return [runner, from].filter(Boolean);
}

function resolved(specifier, from) {
  for (const place of lookupPlaces(from)) {
    try { return createRequire(place).resolve(specifier); } catch { /* the next place */ }
  }
  return createRequire(from).resolve(specifier);
}

/** The installed version of a package as the running test finds it. */
export function installedVersion(name, from) {
  return JSON.parse(readFileSync(resolved(`${name}/package.json`, from), 'utf8')).version;
}

/** The package's module as the running test finds it. */
export function importInstalled(name, from) {
  return import(pathToFileURL(resolved(name, from)).href);
}
