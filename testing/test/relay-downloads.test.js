// Downloads through the DevTools relay as Playwright takes them: the engine saves each file in the
// folder that Browser.setDownloadBehavior named, under the download's guid, and the browser's download
// events reach Playwright, so that page.waitForEvent('download') and saveAs work.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, join } from 'node:path';
import { launch } from '../index.js';

// A link with the download attribute, clicked, as a page starts a download of text it made.
function startDownload(page, name, text) {
  return page.evaluate(([name, text]) => {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([text]));
    link.download = name;
    document.body.append(link);
    link.click();
    link.remove();
  }, [name, text]);
}

test('downloads land in the folder asked for, each under its guid, and saveAs copies them', async () => {
  const lumo = await launch();
  try {
    const page = await lumo.playwrightPage();
    const saved = mkdtempSync(join(tmpdir(), 'lumo-downloads-'));
    // The same name twice: the engine makes the second name unique, each file still goes to its own guid.
    const cases = [['report.txt', 'first'], ['report.txt', 'second'], ['data.json', '{"n":1}']];
    for (const [index, [name, text]] of cases.entries()) {
      const [download] = await Promise.all([page.waitForEvent('download'), startDownload(page, name, text)]);
      assert.equal(download.suggestedFilename(), name);
      const path = await download.path();
      assert.match(basename(path), /^[0-9a-f-]{36}$/, `${name} saved as ${path}`);
      assert.equal(readFileSync(path, 'utf8'), text);
      const copy = join(saved, `${index}-${name}`);
      await download.saveAs(copy);
      assert.equal(readFileSync(copy, 'utf8'), text);
    }
  } finally {
    await lumo.close();
  }
});
