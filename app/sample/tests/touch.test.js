import { test, before, after, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { launchDemo } from './support.js';

let lumo;
before(async () => { lumo = await launchDemo('device', { debugButton: false }); });
after(() => lumo?.close());
beforeEach(() => lumo.reset());

/** The screen point of an element's centre in the top page. */
async function centreOf(page, selector) {
  const web = (await lumo.screen()).find(element => element.role === 'webPage');
  const box = await (await page.$(selector)).boundingBox();
  return { x: web.rect.x + box.x + box.width / 2, y: web.rect.y + box.y + box.height / 2 };
}

/** Records the page's input events in order, as "type" or "type:pointerType". */
function recordInput(page) {
  return page.evaluate(() => {
    window.seen = [];
    for (const type of ['pointerdown', 'touchstart', 'touchend', 'mousedown', 'click'])
      document.addEventListener(type, event => {
        window.seen.push(event.pointerType ? `${type}:${event.pointerType}` : type);
        if (type === 'click') event.stopPropagation();
      }, true);
  });
}

test('a tap on a page is a finger: touchstart, touchend, then the compatibility mouse events and click', async () => {
  const page = await lumo.page();
  await recordInput(page);
  await lumo.tap(await centreOf(page, '#locate'));
  await page.waitForFunction(() => window.seen.some(type => type.startsWith('click')), { timeout: 5000, polling: 20 });
  assert.deepEqual(await page.evaluate(() => window.seen),
                   ['pointerdown:touch', 'touchstart', 'touchend', 'mousedown', 'click:touch']);
});

// A finger's tap into a field makes the engine show its selection handles, which once ended the
// process.
test('a tap into a field of the page focuses it, and lumo-debug lives on', async () => {
  const page = await lumo.page();
  await lumo.tap(await centreOf(page, '#notice-action'));
  await page.waitForFunction(() => document.activeElement?.id === 'notice-action', { timeout: 5000, polling: 20 });
  await lumo.tap(await centreOf(page, '#notice-body'));
  await page.waitForFunction(() => document.activeElement?.id === 'notice-body', { timeout: 5000, polling: 20 });
  assert.ok((await lumo.screen()).some(element => element.role === 'webPage'));
});

test('a swipe up scrolls the page as a finger does', async () => {
  const page = await lumo.page();
  // The taller page reaches the compositor, which scrolls for a finger, only with a frame drawn.
  await page.evaluate(() => new Promise(drawn => {
    document.body.style.minHeight = '3000px';
    window.scrollTo(0, 0);
    requestAnimationFrame(() => requestAnimationFrame(drawn));
  }));
  await lumo.swipe({ x: 180, y: 500 }, { x: 180, y: 200 }, 300);
  await page.waitForFunction(() => window.scrollY > 100, { timeout: 5000, polling: 20 });
});

test('the debug button can stay out of screenshots', async () => {
  assert.equal((await lumo.screen()).filter(element => element.role === 'debugButton').length, 0);
});

test('a page laid out at the device width takes the whole width, scroll bars none of it', async () => {
  const page = await lumo.page();
  await page.evaluate(() => { document.body.style.minHeight = '3000px'; });
  assert.deepEqual(await page.evaluate(() => ({
    clientWidth: document.documentElement.clientWidth, innerWidth,
    horizontalScroll: document.documentElement.scrollWidth > document.documentElement.clientWidth,
  })), { clientWidth: 375, innerWidth: 375, horizontalScroll: false });
});
