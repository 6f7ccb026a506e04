// A fixture for Playwright's own test runner: `lumo` is a running Lumo (one per worker, reset before
// each test), `page` the Playwright Page of the top page of its stack. An existing Playwright suite
// runs against the application by importing `test` and `expect` from here. Options of launch() go
// in `use: { lumoOptions: { ... } }`.
import { test as base, expect } from '@playwright/test';
import { launch } from './index.js';
import { checkPlaywrightVersion, installedVersion } from './playwright-version.js';

checkPlaywrightVersion('@playwright/test', installedVersion('@playwright/test', import.meta.url));

export const test = base.extend({
  lumoOptions: [{}, { option: true, scope: 'worker' }],
  lumo: [async ({ lumoOptions }, use) => {
    const lumo = await launch(lumoOptions);
    await use(lumo);
    await lumo.close();
  }, { scope: 'worker' }],
  page: async ({ lumo }, use) => {
    await lumo.reset();
    await use(await lumo.playwrightPage());
  },
});

export { expect };
