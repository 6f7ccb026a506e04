import { test, before, after, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { setTimeout as sleep } from 'node:timers/promises';
import { launch } from 'lumo-test';

const USERS = 'https://api.example.test/users';
let lumo;
before(async () => { lumo = await launch({ args: ['--start-page', 'demo/network.html'] }); });
after(() => lumo.close());
beforeEach(() => lumo.reset());

test('the list renders from a routed answer, with no network at all', async () => {
  await lumo.setNetwork({ offline: true });          // routes do not need the network
  await lumo.route(USERS, { json: [{ name: 'Ada' }] });
  const page = await lumo.page();
  await page.locator('#users-load').click();
  await page.waitForSelector('#users-list li');
});

test('offline, a 500: the page tells the user', async () => {
  await lumo.route(USERS, { abort: 'offline' });     // or 'failed', 'timedOut', 'refused'
  const page = await lumo.page();
  await page.locator('#users-load').click();
  await page.waitForFunction(() => document.querySelector('#users-message').textContent.startsWith('You are offline.'));
  await lumo.unrouteAll();
  await lumo.route(USERS, { status: 500, body: 'down' });
  await page.locator('#users-load').click();
  await page.waitForFunction(() => /\(500\)/.test(document.querySelector('#users-message').textContent));
});

test('the spinner shows while the server thinks', async () => {
  await lumo.route(USERS, async () => {
    await sleep(2000);                                // the request is held meanwhile
    return { json: [] };                              // or route.continue(), route.abort('failed')
  });
  const page = await lumo.page();
  await page.locator('#users-load').click();
  assert.equal(await page.$eval('#users-spinner', spinner => spinner.hidden), false);
});
