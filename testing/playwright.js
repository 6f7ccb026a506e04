// The Playwright side of lumo-test: the pages of a running Lumo through the DevTools relay of its
// automation endpoint, behind the same token. playwright-core is an optional peer dependency: it is
// loaded on first use only.
import { checkPlaywrightVersion, installedVersion } from './playwright-version.js';

const browsers = new WeakMap();

async function chromium() {
  let playwright;
  try {
    playwright = await import('playwright-core');
  } catch (error) {
    throw new Error(`lumo.playwrightPage() needs playwright-core: npm install --save-dev playwright-core@1.49 (${error.message})`);
  }
  checkPlaywrightVersion('playwright-core', installedVersion('playwright-core', import.meta.url));
  return playwright.chromium;
}

/** The Playwright Browser of the running Lumo, connected once and shared. */
export function playwrightBrowser(lumo) {
  if (!browsers.has(lumo)) {
    const connected = chromium().then(browserType => browserType.connectOverCDP(lumo.baseUrl, {
      headers: { Authorization: `Bearer ${lumo._token}` },
    }));
    browsers.set(lumo, connected);
  }
  return browsers.get(lumo);
}

/** Ends the Playwright connection, when one was made; lumo-debug keeps running. */
export async function disconnectPlaywright(lumo) {
  const connected = browsers.get(lumo);
  browsers.delete(lumo);
  if (connected) await (await connected.catch(() => null))?.close().catch(() => {});
}

const sleep = ms => new Promise(done => setTimeout(done, ms));

/** The Playwright Page of a page of the stack (the top one by default), matched by its pageId. */
export async function playwrightPage(lumo, index) {
  const deadline = Date.now() + 10000;
  const browser = await playwrightBrowser(lumo);
  for (;;) {
    const { pages } = await lumo.status();
    const wanted = pages.at(index ?? -1);
    if (!wanted) throw new Error(`playwrightPage(${index}): the stack holds ${pages.length} pages`);
    const seen = [];
    for (const page of browser.contexts().flatMap(context => context.pages())) {
      const id = await page.evaluate(() => window.lumo && window.lumo.pageId).catch(error => `(${error.message})`);
      if (wanted.pageId && id === wanted.pageId) return page;
      seen.push(`${page.url()} ${id}`);
    }
    if (Date.now() > deadline) {
      throw new Error(`playwrightPage(${index}): no web page has the pageId ${wanted.pageId}; ` +
                      `the web pages are ${seen.join(', ') || 'none'}`);
    }
    await sleep(30);
  }
}
