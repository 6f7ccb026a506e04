// The Playwright versions that work against lumo-debug's engine (Chromium 102). A later one connects
// but then calls what the engine lacks (page.click: "Cannot read properties of undefined (reading
// 'call')"), so a version outside the range is refused up front with the command that installs one.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';

const lowest = [1, 40];
const below = [1, 50];
const installed = '1.49';

const before = ([major, minor], [otherMajor, otherMinor]) =>
  major < otherMajor || (major === otherMajor && minor < otherMinor);

/** Throws when `version` of the package `name` is outside the range that works. */
export function checkPlaywrightVersion(name, version) {
  const [major, minor] = String(version).split('.').map(part => Number.parseInt(part, 10));
  const supported = Number.isInteger(major) && Number.isInteger(minor) &&
    !before([major, minor], lowest) && before([major, minor], below);
  if (!supported) {
    throw new Error(`${name} ${version} does not work with lumo-debug's engine (Chromium 102): lumo-test ` +
                    `needs ${name} >=${lowest.join('.')} <${below.join('.')}. Install one with: npm i -D ${name}@${installed}`);
  }
}

/** The installed version of a package as the module at `from` resolves it. */
export function installedVersion(name, from) {
  const file = createRequire(from).resolve(`${name}/package.json`);
  return JSON.parse(readFileSync(file, 'utf8')).version;
}
