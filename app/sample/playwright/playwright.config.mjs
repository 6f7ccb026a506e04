// Playwright Test runs these files against lumo-debug (no browser of its own): one worker, one
// lumo-debug per worker, reset before each test. Run from testing/: npm run test:playwright.
import { tmpdir } from 'node:os';
import { join } from 'node:path';

export default {
  testDir: '.',
  testMatch: '*.pw.mjs',
  outputDir: join(tmpdir(), 'lumo-playwright-results'),
  workers: 1,
  timeout: 60000,
  reporter: 'list',
  use: { lumoOptions: { args: ['--start-page', 'demo/page.html'] } },
};
