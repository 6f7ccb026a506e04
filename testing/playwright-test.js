// A fixture for Playwright's own test runner: `lumo` is a running Lumo (one per worker, reset before
// each test), `page` the Playwright Page of the top page of its stack. An existing Playwright suite
// runs against the application by importing `test` and `expect` from here. The engine goes in
// `use: { engine: 'chromium' }` (LUMO_ENGINE by default), other options of launch() in
// `use: { lumoOptions: { ... } }`. The runner's own @playwright/test is taken, wherever lumo-test is.
import { launch } from './index.js';
import { checkPlaywrightVersion, engineOf, importInstalled, installedVersion } from './playwright-version.js';

const playwrightTest = await importInstalled('@playwright/test', import.meta.url);
const { test: base, expect } = playwrightTest.default ?? playwrightTest;

export const test = base.extend({
  engine: [engineOf(), { option: true, scope: 'worker' }],
  lumoOptions: [{}, { option: true, scope: 'worker' }],
  lumo: [async ({ engine, lumoOptions }, use) => {
    const options = { engine, ...lumoOptions };
    checkPlaywrightVersion('@playwright/test', installedVersion('@playwright/test', import.meta.url), engineOf(options));
    const lumo = await launch(options);
    await use(lumo);
    await lumo.close();
  }, { scope: 'worker' }],
  page: async ({ lumo }, use) => {
    await lumo.reset();
    await use(await lumo.playwrightPage());
  },
});

export { expect };
