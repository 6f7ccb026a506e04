// What every test file of the sample shares: the client, and a launch on one demo page.
import { launch } from '../../../testing/index.js';

export { launch };

/** lumo-debug with one demo page of the sample as its start page. */
export function launchDemo(name, options = {}) {
  return launch({ ...options, args: ['--start-page', `demo/${name}.html`, ...(options.args ?? [])] });
}

/** Waits until the element's text holds the expected part, and answers the whole text. */
export async function textHolds(page, selector, expected, timeout = 5000) {
  await page.waitForFunction((s, e) => document.querySelector(s)?.textContent.includes(e),
                             { timeout, polling: 20 }, selector, expected);
  return page.$eval(selector, element => element.textContent);
}
