// The sample's Playwright Test files (../playwright/ and this folder's) on the Chromium engine, with
// the current @playwright/test of this folder: connectOverCDP reaches lumo-debug's pages, so Playwright needs no
// browser of its own. Run from testing/: npm run test:playwright-current.
import { tmpdir } from 'node:os';
import { join } from 'node:path';

export default {
  testDir: '..',
  testMatch: /playwright(-current)?\/[^/]*\.pw\.mjs$/,
  outputDir: join(tmpdir(), 'lumo-playwright-current-results'),
  workers: 1,
  timeout: 60000,
  reporter: 'list',
  use: { engine: 'chromium', lumoOptions: { args: ['--start-page', 'demo/page.html'] } },
};
