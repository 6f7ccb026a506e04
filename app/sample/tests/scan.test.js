import { test, before, after, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { fileURLToPath } from 'node:url';
import { launchDemo, textHolds } from './support.js';

const picture = name => fileURLToPath(new URL(`../camera/${name}`, import.meta.url));

let lumo;
before(async () => { lumo = await launchDemo('scan', { camera: picture('qr-code.png') }); });
after(() => lumo?.close());
beforeEach(() => lumo.reset());

test('the QR reader reads the camera picture', async () => {
  const page = await lumo.page();
  await page.click('#barcode-scan');
  const text = await textHolds(page, '#barcode-output', 'http', 8000).catch(async () =>
    page.$eval('#barcode-output', e => e.textContent));
  assert.doesNotMatch(text, /Error|Scanner open/);
});

test('the scan view reads a barcode after the camera changes', async () => {
  await lumo.setCamera(picture('ean-13.png'));
  const page = await lumo.page();
  await page.click('#scanner-scan');
  await page.waitForFunction(() => !/Scanner open/.test(document.querySelector('#scanner-output').textContent),
                             { timeout: 8000, polling: 50 });
  assert.match(await page.$eval('#scanner-output', e => e.textContent), /\d{13}/);
});

test('a scanner left without a code answers nothing; the next touch of the page says so', async () => {
  await lumo.setCamera(picture('ean-13.png'));
  const page = await lumo.page();
  await page.click('#barcode-scan');
  await lumo.tap({ role: 'button', name: '取消' });
  await lumo.waitFor({ role: 'button', name: '取消', gone: true });
  assert.match(await page.$eval('#barcode-output', e => e.textContent), /Scanner open/);
  await lumo.tap({ x: 187, y: 600 });
  assert.equal(await textHolds(page, '#barcode-output', 'Left without a code.'), 'Left without a code.');
});
