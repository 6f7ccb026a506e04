// The journal's events as any client reads them off the wire: in their final form, with nothing
// left for a client to strip or to look up.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { launch } from '../index.js';

let lumo;
let headers;
before(async () => {
  lumo = await launch();
  headers = { Authorization: `Bearer ${lumo._token}` };
});
after(() => lumo.close());

const raw = async path => (await fetch(new URL(path, lumo.baseUrl), { headers })).json();

test("a console event's text is what the page wrote, its place in members of its own", async () => {
  const { last } = await raw('events?after=0');
  // From a script of the page's own, so that the call has a place.
  await (await lumo.page()).evaluate(() => {
    const script = document.createElement('script');
    script.textContent = "\n\nconsole.warn('battery at %d%%', 12);";
    document.head.append(script);
  });
  const { events } = await raw(`events?after=${last}&timeoutMs=5000`);
  const event = events.find(e => e.type === 'console' && e.text.startsWith('battery'));
  assert.equal(event.text, 'battery at 12%');
  assert.equal(event.level, 'warning');
  assert.doesNotMatch(JSON.stringify(event), /\u2063/);
  assert.equal(typeof event.source, 'string', JSON.stringify(events));
  assert.equal(event.line, 3, JSON.stringify(event));
});

test("pageLoaded names the page's id and the DevTools target of its web view", async () => {
  const { events } = await raw('events?after=0');
  const loaded = events.filter(e => e.type === 'pageLoaded').at(-1);
  const { pages } = await raw('status');
  assert.equal(loaded.pageId, pages.at(-1).pageId);
  assert.equal(loaded.targetId, pages.at(-1).targetId);
  const targets = (await raw('json/list')).filter(target => target.type === 'page').map(target => target.id);
  assert.ok(targets.includes(loaded.targetId), `${loaded.targetId} among ${targets}`);
  assert.equal(await (await lumo.page()).evaluate(() => window.lumo.pageId), loaded.pageId);
});
