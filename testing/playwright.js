// The Playwright side of lumo-test: the pages of a running Lumo through the DevTools relay of its
// automation endpoint, behind the same token. playwright-core is an optional peer dependency: it is
// loaded on first use only.
import { checkPlaywrightVersion, importInstalled, installedVersion } from './playwright-version.js';

const browsers = new WeakMap();

async function chromium(engine) {
  let playwright;
  try {
    playwright = await importInstalled('playwright-core', import.meta.url);
  } catch (error) {
    const version = engine === 'chromium' ? 'latest' : '1.49';
    throw new Error(`lumo.playwrightPage() needs playwright-core: npm install --save-dev playwright-core@${version} (${error.message})`);
  }
  checkPlaywrightVersion('playwright-core', installedVersion('playwright-core', import.meta.url), engine);
  return (playwright.default ?? playwright).chromium;
}

/** The Playwright Browser of the running Lumo, connected once and shared. */
export function playwrightBrowser(lumo) {
  if (!browsers.has(lumo)) {
    const connected = chromium(lumo.engine).then(browserType => browserType.connectOverCDP(lumo.baseUrl, {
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

// Each Page's DevTools target id, asked once of the engine (no script runs in the page).
const targetIds = new WeakMap();

function targetIdOf(page) {
  if (!targetIds.has(page)) {
    targetIds.set(page, page.context().newCDPSession(page).then(async session => {
      const { targetInfo } = await session.send('Target.getTargetInfo');
      await session.detach().catch(() => {});
      return targetInfo.targetId;
    }));
  }
  return targetIds.get(page);
}

// The page with the target id among those Playwright knows, or, as soon as it hears of it, the next.
async function pageOfTarget(browser, targetId) {
  for (;;) {
    const contexts = browser.contexts();
    const arrived = Promise.race(contexts.map(context => new Promise(done => context.once('page', done))));
    for (const page of contexts.flatMap(context => context.pages())) {
      if (await targetIdOf(page).catch(() => null) === targetId) return page;
    }
    await arrived;
  }
}

/** The Playwright Page of a page of the stack (the top one by default), by its DevTools target. */
export async function playwrightPage(lumo, index) {
  const browser = await playwrightBrowser(lumo);
  const { targetId } = await lumo._untilPage(index, `playwrightPage(${index ?? ''})`);
  return pageOfTarget(browser, targetId);
}
