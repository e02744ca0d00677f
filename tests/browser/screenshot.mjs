// A screenshot of a map page, one picture selected, with every request but
// file:// refused. Usage: node screenshot.mjs CHROMIUM INDEX_HTML PNG
import { pathToFileURL } from 'node:url';
import { chromium } from 'playwright-core';

const [chromiumPath, index, png] = process.argv.slice(2);
const browser = await chromium.launch({ executablePath: chromiumPath, headless: true });
try {
  const context = await browser.newContext({ locale: 'de-DE', viewport: { width: 1280, height: 760 } });
  await context.route('**/*', (route) =>
    route.request().url().startsWith('file://') ? route.continue() : route.abort());
  const page = await context.newPage();
  await page.goto(pathToFileURL(index).href);
  await page.waitForFunction(() => window.gpscardMap && window.gpscardMap.state.ready);
  await page.click('#list li.picture:nth-child(7)');
  await page.evaluate(() => document.getElementById('panel-thumb').decode());
  await page.screenshot({ path: png });
} finally {
  await browser.close();
}
