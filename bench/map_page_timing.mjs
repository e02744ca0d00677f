// Opens a map page RUNS times in headless chromium, every request but
// file:// refused, and prints how long each took until its markers were
// drawn, by the page's own clock (performance.now(), from the start of its load),
// then the median. Usage: node map_page_timing.mjs CHROMIUM INDEX_HTML RUNS
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const require = createRequire(path.join(here, '../tests/browser/package.json'));
const { chromium } = require('playwright-core');
const [chromiumPath, index, runs] = process.argv.slice(2);
const browser = await chromium.launch({ executablePath: chromiumPath, headless: true });
const times = [];
try {
  for (let i = 0; i < Number(runs); i++) {
    const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
    await context.route('**/*', (r) => r.request().url().startsWith('file://') ? r.continue() : r.abort());
    const page = await context.newPage();
    await page.goto(pathToFileURL(index).href);
    await page.waitForFunction(() => window.gpscardMap && window.gpscardMap.state.ready);
    const { ms, markers } = await page.evaluate(() => ({
      ms: gpscardMap.state.readyMs, markers: gpscardMap.cluster.getLayers().length }));
    if (markers !== 5000) throw new Error('the page holds ' + markers + ' markers');
    times.push(ms);
    await context.close();
  }
} finally {
  await browser.close();
}
times.sort((a, b) => a - b);
console.log('runs ' + times.map((t) => t.toFixed(0)).join(' ') + ' ms; median ' +
  times[Math.floor(times.length / 2)].toFixed(1) + ' ms');
