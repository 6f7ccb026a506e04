// How pages are laid out and scaled, and what they see when the screen turns: initial-scale as a
// phone reads it, one resize per turn, and the status bar's 20 points taken in both orientations.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { fileURLToPath } from 'node:url';
import { launch } from './support.js';

const app = fileURLToPath(new URL('fixtures/viewport/', import.meta.url));
const statusBar = 20;
// Chromium lays a page without the meta out 980 wide or at the screen's width where that is wider
// (its mobile default viewport, as Chrome on a tablet turned to landscape); QtWebEngine's zoom to fit
// keeps 980.
const layoutFor = (layoutWidth, screenWidth) =>
  !layoutWidth ? screenWidth : process.env.LUMO_ENGINE === 'chromium' ? Math.max(layoutWidth, screenWidth) : layoutWidth;

async function opened(device, page) {
  const lumo = await launch({ app, device, args: ['--start-page', page] });
  return { lumo, page: await lumo.page() };
}

for (const [device, width] of [['phone', 375], ['tablet', 768]]) {
  test(`${device}: initial-scale=2 shows the page at twice the size`, async () => {
    const { lumo, page } = await opened(device, 'scaled.html');
    try {
      await page.waitForFunction(() => visualViewport.scale === 2, { timeout: 5000 });
      assert.deepEqual(await page.evaluate(() => ({ visible: visualViewport.width, layout: innerWidth })),
                       { visible: width / 2, layout: width });
    } finally { await lumo.close(); }
  });

  // Headless, the tablet shows at 90 %: its page is drawn in whole pixels of that zoom, yet listed
  // over exactly the screen below the status bar.
  test(`${device}: the page is listed over the screen below the status bar`, async () => {
    const { lumo } = await opened(device, 'index.html');
    try {
      const [page] = (await lumo.screen()).filter(element => element.role === 'webPage');
      assert.deepEqual(page.rect, { x: 0, y: statusBar, width, height: (device === 'phone' ? 667 : 1024) - statusBar });
    } finally { await lumo.close(); }
  });

  for (const [page, layoutWidth] of [['index.html', null], ['wide.html', 980]]) {
    test(`${device}, ${page}: one resize per turn, the status bar taken in both orientations`, async () => {
      const { lumo, page: tab } = await opened(device, page);
      try {
        // A page without the meta is zoomed to fit once it has loaded, and hears that resize first
        // (held a moment, as every resize is, so that the steps of one change are heard as one):
        // listen once it has been heard.
        await tab.waitForFunction(
          width => innerWidth === (width ?? screen.width) && (window.__lumoDevice?.settled() ?? true),
          { timeout: 5000 }, layoutWidth);
        await tab.evaluate(() => {
          window.seen = [];
          const look = event => window.seen.push({ event, width: innerWidth, height: innerHeight,
                                                   screenWidth: screen.width, screenHeight: screen.height });
          addEventListener('resize', () => look('resize'));
          addEventListener('orientationchange', () => look('orientationchange'));
        });
        for (const orientation of ['landscape', 'portrait']) {
          await lumo.rotate(orientation);
          await tab.waitForFunction(() => window.seen.some(look => look.event === 'resize'), { timeout: 5000 });
          await new Promise(done => setTimeout(done, 500));
          const seen = await tab.evaluate(() => window.seen.splice(0));
          assert.deepEqual(seen.map(look => look.event), ['orientationchange', 'resize'],
                           `${orientation}: ${JSON.stringify(seen)}`);
          for (const look of seen) {
            const laidOut = layoutFor(layoutWidth, look.screenWidth);
            const shown = look.screenWidth / laidOut;
            assert.equal(look.width, laidOut);
            assert.ok(Math.abs(look.height * shown - (look.screenHeight - statusBar)) < 1,
                      `${orientation} ${look.event}: ${look.height} high shown at ${shown}`);
          }
        }
      } finally { await lumo.close(); }
    });
  }
}
