// A Playwright outside the range that works against the engine is refused with the range and the
// command that installs one (QtWebEngine: the releases before 1.50; the Chromium engine: the current
// ones); the installed one (the client's own dev dependency) is taken.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { checkPlaywrightVersion, installedVersion } from '../playwright-version.js';

test('versions outside >=1.40 <1.50 are refused, naming the range and the install command', () => {
  for (const version of ['1.40.0', '1.45.2', '1.49.1']) checkPlaywrightVersion('playwright-core', version);
  for (const version of ['1.39.9', '1.50.0', '1.50.0-alpha-1', '1.57.0', '2.0.0', 'next']) {
    assert.throws(() => checkPlaywrightVersion('@playwright/test', version), {
      message: `@playwright/test ${version} does not work with lumo-debug's engine (Chromium 102): lumo-test ` +
               'needs @playwright/test >=1.40 <1.50. Install one with: npm i -D @playwright/test@1.49',
    });
  }
});

test('the Chromium engine takes the current releases and refuses those made for Chromium 102', () => {
  for (const version of ['1.50.0', '1.66.1', '2.0.0']) checkPlaywrightVersion('playwright-core', version, 'chromium');
  for (const version of ['1.49.1', '1.40.0', 'next']) {
    assert.throws(() => checkPlaywrightVersion('@playwright/test', version, 'chromium'), {
      message: `@playwright/test ${version} does not work with lumo-debug's Chromium engine: lumo-test ` +
               'needs @playwright/test >=1.50. Install one with: npm i -D @playwright/test@latest',
    });
  }
});

test('the versions installed beside the client are read and pass', () => {
  for (const name of ['playwright-core', '@playwright/test']) {
    checkPlaywrightVersion(name, installedVersion(name, new URL('../playwright.js', import.meta.url)));
  }
});
