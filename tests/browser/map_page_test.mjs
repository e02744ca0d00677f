// The map page as written by `gpscard-cli map`, opened from the file system
// in headless chromium with every request but file:// refused.
// Usage: node map_page_test.mjs CHROMIUM GPSCARD_CLI CARDS_DIR DEMO_CARD
import { execFileSync, spawnSync } from 'node:child_process';
import { pathToFileURL } from 'node:url';
import path from 'node:path';
import fs from 'node:fs';
import { chromium } from 'playwright-core';

const [chromiumPath, cli, cards, demoCard] = process.argv.slice(2);
let failures = 0;
function check(condition, what) {
  if (!condition) {
    failures++;
    console.log('FAIL: ' + what);
  }
}
function equal(actual, expected, what) {
  const same = JSON.stringify(actual) === JSON.stringify(expected);
  check(same, what + ': expected ' + JSON.stringify(expected) + ', got ' + JSON.stringify(actual));
}

// Runs gpscard-cli map; gives its exit status and the folder.
function makeMap(card, extra, name) {
  const dir = path.join(cards, name || path.basename(card, '.img') + '_' + (extra.join('_') || 'osm'));
  const run = spawnSync(cli, ['map', '-C', dir, ...extra, card], { encoding: 'utf8' });
  return { status: run.status, stderr: run.stderr, stdout: run.stdout, dir };
}

// Opens a map folder's page; collects console errors, page errors, dialogs
// and every request that left the file system.
async function openPage(browser, dir, locale) {
  const context = await browser.newContext({ locale, viewport: { width: 1280, height: 800 } });
  const seen = { errors: [], refused: [], dialogs: 0 };
  await context.route('**/*', (route) => {
    const url = route.request().url();
    if (url.startsWith('file://')) return route.continue();
    seen.refused.push(url);
    return route.abort();
  });
  const page = await context.newPage();
  page.on('console', (m) => {
    if (m.type() === 'error') seen.errors.push({ text: m.text(), url: m.location().url || '' });
  });
  page.on('pageerror', (e) => seen.errors.push({ text: String(e), url: '' }));
  page.on('dialog', (d) => { seen.dialogs++; d.dismiss(); });
  await page.goto(pathToFileURL(path.join(dir, 'index.html')).href);
  await page.waitForFunction(() => window.gpscardMap && window.gpscardMap.state.ready,
    null, { timeout: 60000 });
  return { context, page, seen };
}

// The names of the pictures that are markers (or cluster members), in order.
function markerNames(page) {
  return page.evaluate(() => gpscardMap.cluster.getLayers()
    .map((m) => m.pictureIndex).sort((a, b) => a - b)
    .map((i) => GPSCARD_MAP.pictures[i].name));
}

async function clickMarker(page, name) {
  await page.evaluate((n) => new Promise((done) => {
    const i = GPSCARD_MAP.pictures.findIndex((p) => p.name === n);
    gpscardMap.cluster.zoomToShowLayer(gpscardMap.markers[i], done);
  }), name);
  const index = await page.evaluate((n) => GPSCARD_MAP.pictures.findIndex((p) => p.name === n), name);
  const icon = await page.evaluateHandle((i) => gpscardMap.markers[i]._icon, index);
  await icon.asElement().click();
}

function text(page, id) { return page.evaluate((i) => document.getElementById(i).textContent, id); }

async function testCrafted(browser) {
  const made = makeMap(path.join(cards, 'crafted.img'), ['--tiles', 'none']);
  // The picture that isn't one gets no thumbnail: a problem, told.
  equal(made.status, 3, 'crafted card: exit status');
  check(/no_thumbnail/.test(made.stderr), 'crafted card: the missing thumbnail is told');
  const { context, page, seen } = await openPage(browser, made.dir, 'en-GB');

  equal(await markerNames(page), ['<script>alert(1)', '&"\'<>äÖÜ', 'IMG_LAST', 'BACK'],
    'crafted card: one marker per picture with a position');
  equal(await page.evaluate(() => [...document.querySelectorAll('#list li .name')]
    .map((e) => e.textContent)),
  ['<script>alert(1)', '&"\'<>äÖÜ', 'IMG_LAST', 'NOFIX', 'NANPOS', 'FAR', 'BACK'],
  'crafted card: the list holds every picture in card order');

  // Card texts are text: no element but the page's own.
  equal(await page.evaluate(() => document.scripts.length), 8, 'crafted card: scripts on the page');
  equal(await page.evaluate(() => document.querySelectorAll('b').length), 0,
    'crafted card: the label <b>Karte</b> made no element');
  equal(await text(page, 'title'), '<b>Karte</b> – gpscard', 'crafted card: title');

  await clickMarker(page, 'IMG_LAST');
  equal(await text(page, 'panel-name'), 'IMG_LAST', 'marker click: the picture shown');
  equal(await text(page, 'panel-time'), '2026-06-21 10:04:00 UTC', 'marker click: its time');
  equal(await text(page, 'panel-local-time'), '2026-06-21 12:04:00 +02:00 (Europe/Vienna)',
    'marker click: its local time in the Tyrol');
  // 47.04° N, 11° E: Längenfeld lies 3.7 km away, Sölden 7.8 km.
  equal(await text(page, 'panel-place'), 'Längenfeld, Tyrol, Austria (AT)',
    'marker click: its place');
  equal(await page.evaluate(() => document.querySelector('#list li.selected .city').textContent),
    ' · Längenfeld', 'marker click: the list row names the place too');
  equal(await text(page, 'panel-height'), '530.0 m', 'marker click: its height');
  equal(await text(page, 'panel-position'), '47.040000, 11.000000', 'marker click: its position');
  const thumb = await page.evaluate(async () => {
    const img = document.getElementById('panel-thumb');
    await img.decode();
    return { src: img.getAttribute('src'), width: img.naturalWidth, height: img.naturalHeight };
  });
  equal(thumb, { src: 'thumbs/IMG_LAST_2026-06-21_100400.jpg', width: 320, height: 240 },
    'marker click: its thumbnail, long edge 320');
  equal(await page.evaluate(() => document.getElementById('panel-link').getAttribute('href')),
    'pictures/IMG_LAST_2026-06-21_100400.jpg', 'marker click: the link to the picture');
  const cursor = await page.evaluate(() => {
    const c = document.querySelector('#profile .cursor');
    const box = document.getElementById('profile').getBoundingClientRect();
    return { visible: c.getAttribute('visibility'), x: Number(c.getAttribute('x1')), width: box.width };
  });
  check(cursor.visible === 'visible' && Math.abs(cursor.x - (cursor.width - 12)) < 1,
    'marker click: the profile cursor stands at the last point: ' + JSON.stringify(cursor));

  // A list row selects the same; the arrows step in card order, the map following.
  await page.click('#list li:nth-child(2)');
  equal(await text(page, 'panel-name'), '&"\'<>äÖÜ', 'list click: the picture shown');
  equal(await page.evaluate(() => [...document.querySelectorAll('#list li.selected')]
    .map((e) => e.querySelector('.name').textContent)), ['&"\'<>äÖÜ'], 'list click: row highlighted');
  // The pointer still rests on the row: its text stays readable.
  equal(await page.evaluate(() => getComputedStyle(document.querySelector('#list li.selected')).backgroundColor),
    'rgb(43, 108, 176)', 'list click: the selected colour under the pointer');
  const steps = [];
  for (const key of ['ArrowLeft', 'ArrowRight', 'ArrowRight', 'ArrowRight', 'ArrowRight']) {
    await page.keyboard.press(key);
    steps.push(await page.evaluate(() => {
      const p = GPSCARD_MAP.pictures[gpscardMap.state.selected];
      const m = gpscardMap.map;
      const centred = typeof p.lat === 'number' &&
        m.latLngToContainerPoint([p.lat, p.lon]).distanceTo(m.getSize().divideBy(2)) < 2;
      const row = document.querySelector('#list li.selected');
      const list = document.getElementById('list').getBoundingClientRect();
      const box = row.getBoundingClientRect();
      const shown = box.top >= list.top - 1 && box.bottom <= list.bottom + 1;
      return [p.name, centred, shown && row.querySelector('.name').textContent];
    }));
  }
  equal(steps, [['<script>alert(1)', true, '<script>alert(1)'], ['&"\'<>äÖÜ', true, '&"\'<>äÖÜ'],
    ['IMG_LAST', true, 'IMG_LAST'], ['NOFIX', false, 'NOFIX'], ['NANPOS', false, 'NANPOS']],
  'arrows: step in card order, the map centred on each placed picture');
  equal(await text(page, 'panel-position'), 'no position', 'arrows: an unplaced picture says so');

  equal(await text(page, 'stats'), '7 pictures · 2026-06-21 09:00:00 UTC – 2026-06-21 10:07:00 UTC' +
    ' · duration 1 h 7 min · distance 4.45 km · average 4.0 km/h · ascent 35 m (threshold 5 m)' +
    ' · places: Sölden, Längenfeld, Yamrat (Austria, Nigeria)',
  'crafted card: statistics, with the trip\'s places');
  equal(await page.evaluate(() => gpscardMap.profile.points), 5, 'crafted card: profile points');
  const notes = await page.evaluate(() => [...document.querySelectorAll('#notes li')]
    .map((e) => e.textContent));
  equal(notes, ['1 picture without a position (no GPS fix): listed only.',
    '2 pictures with an unusable position (not a number or out of range): listed only.',
    '1 picture without a usable height.', '1 picture without a thumbnail.'],
  'crafted card: what was left out');
  equal(seen.errors, [], 'crafted card: console errors');
  equal(seen.refused, [], 'crafted card: requests off the file system');
  equal(seen.dialogs, 0, 'crafted card: dialogs');
  await context.close();

  const german = await openPage(browser, made.dir, 'de-DE');
  equal(await text(german.page, 'stats'), '7 Bilder · 2026-06-21 09:00:00 UTC – ' +
    '2026-06-21 10:07:00 UTC · Dauer 1 Std. 7 Min. · Strecke 4,45 km · im Mittel 4,0 km/h · ' +
    'Anstieg 35 m (Schwelle 5 m) · Orte: Sölden, Längenfeld, Yamrat (Österreich, Nigeria)',
  'German page: statistics, with the trip\'s places in German');
  await clickMarker(german.page, 'IMG_LAST');
  equal(await text(german.page, 'panel-height'), '530,0 m', 'German page: the height');
  equal(await text(german.page, 'panel-place'), 'Längenfeld, Tirol, Österreich (AT)',
    'German page: the place in German where the data has it');
  equal(await text(german.page, 'panel-position'), '47.040000, 11.000000',
    'German page: positions keep their point');
  equal(await german.page.evaluate(() => document.documentElement.lang), 'de', 'German page: lang');
  await german.context.close();
}

// Pages that must open, show their markers and say what they left out.
const PAGES = [
  { card: 'demo', args: [], markers: null, note: /No map tiles could be loaded/ },
  { card: 'empty.img', args: ['--tiles', 'none'], markers: 0, note: /The map holds no pictures/ },
  { card: 'one_spot.img', args: ['--tiles', 'none'], markers: 5000, note: null },
];

async function testPages(browser) {
  for (const c of PAGES) {
    const card = c.card === 'demo' ? demoCard : path.join(cards, c.card);
    const made = makeMap(card, c.args);
    equal(made.status, 0, c.card + ': exit status (' + made.stderr.trim() + ')');
    const { context, page, seen } = await openPage(browser, made.dir, 'en-US');
    const placed = await page.evaluate(() => GPSCARD_MAP.pictures.filter((p) => p.lat !== null).length);
    const expected = c.markers === null ? placed : c.markers;
    check(expected > 0 || c.markers === 0, c.card + ': pictures with a position');
    equal((await markerNames(page)).length, expected, c.card + ': markers');
    const notes = await page.evaluate(() => document.getElementById('notes').textContent);
    if (c.note) check(c.note.test(notes), c.card + ': note ' + c.note + ' in ' + JSON.stringify(notes));
    // Only the refused tiles may complain.
    const tileHosts = ['https://tile.openstreetmap.org/', 'https://tile.opentopomap.org/'];
    const offTiles = (u) => !tileHosts.some((h) => u.startsWith(h));
    equal(seen.errors.filter((e) => offTiles(e.url)), [], c.card + ': console errors');
    equal(seen.refused.filter(offTiles), [], c.card + ': requests');
    if (c.card === 'demo') {
      // A selection far down the list scrolls it into view, below the open panel.
      const shown = await page.evaluate(() => {
        gpscardMap.select(GPSCARD_MAP.pictures.length - 3);
        const list = document.getElementById('list').getBoundingClientRect();
        const row = document.querySelector('#list li.selected').getBoundingClientRect();
        return list.height > 0 && row.top >= list.top - 1 && row.bottom <= list.bottom + 1;
      });
      check(shown, 'demo: the selected row is scrolled into view');
      check(seen.refused.length > 0, 'demo: the page asked for OpenStreetMap tiles');
      const attribution = await page.evaluate(() => gpscardMap.tiles.getAttribution());
      check(/OpenStreetMap/.test(attribution), 'demo: attribution ' + JSON.stringify(attribution));
      equal(await layerNames(page), ['OpenStreetMap', 'OpenTopoMap', 'No background'],
        'demo: the backgrounds offered');
      // Every marker is its picture's thumbnail; a cluster shows one and its count.
      const icons = await page.evaluate(() => [...document.querySelectorAll('.thumb-marker')].map((e) => ({
        src: (e.querySelector('img') || {}).getAttribute ? e.querySelector('img').getAttribute('src') : null,
        count: e.querySelector('.thumb-count') ? e.querySelector('.thumb-count').textContent : null
      })));
      check(icons.length > 0 && icons.every((i) => /^thumbs\/IMG\d{4}_/.test(i.src)),
        'demo: markers drawn as thumbnails: ' + JSON.stringify(icons.slice(0, 3)));
      equal(await page.evaluate(() => [...document.querySelectorAll('#list .day-title')]
        .map((e) => e.textContent)), ['Sunday, 21 June 2026'], 'demo: one day in the list');
      equal(await page.evaluate(() => document.querySelector('#list li.picture .when').textContent),
        '09:41:01', 'demo: the list in local time');
    }
    if (c.card === 'one_spot.img') {
      const clusters = await page.evaluate(() => [...document.querySelectorAll('.thumb-cluster')].map((e) => ({
        src: e.querySelector('img') && e.querySelector('img').getAttribute('src'),
        count: e.querySelector('.thumb-count').textContent
      })));
      equal(clusters, [{ src: 'thumbs/S0_2026-06-21_080000.jpg', count: '5000' }],
        'one spot: one cluster, its first picture and the count');
    }
    check(await page.evaluate(() => !!document.querySelector('.leaflet-control-scale')),
      c.card + ': scale bar');
    await context.close();
  }
}

function layerNames(page) {
  return page.evaluate(() => [...document.querySelectorAll('.leaflet-control-layers-base label')]
    .map((e) => e.textContent.trim()));
}

// Pictures of two days, grouped by the local day where they were taken, and
// backgrounds of the user's own, their attributions shown as text.
async function testDaysAndLayers(browser) {
  const made = makeMap(path.join(cards, 'two_days.img'), ['--tiles',
    'https://a.example/{z}/{x}/{y}.png <b>A</b> maps', '--tiles', 'https://b.example/{z}/{x}/{y}.png B'],
  'two_days');
  equal(made.status, 0, 'two days: exit status (' + made.stderr.trim() + ')');
  for (const locale of ['en-GB', 'de-DE']) {
    const { context, page, seen } = await openPage(browser, made.dir, locale);
    const days = await page.evaluate(() => [...document.querySelectorAll('#list li.day')].map((d) => [
      d.querySelector('.day-title').textContent,
      [...d.querySelectorAll('li.picture')].map((r) => r.querySelector('.when').textContent + ' ' +
        r.querySelector('.name').textContent)]));
    const titles = locale === 'de-DE' ? ['Sonntag, 21. Juni 2026', 'Montag, 22. Juni 2026'] :
      ['Sunday, 21 June 2026', 'Monday, 22 June 2026'];
    equal(days, [[titles[0], ['10:00:00 SUNDAY']], [titles[1], ['01:30:00 NIGHT', '09:00:00 MONDAY']]],
      locale + ': the pictures under their local days');
    const stats = await text(page, 'stats');
    const expected = locale === 'de-DE' ?
      /^3 Bilder · 2026-06-21 10:00:00 – 2026-06-22 09:00:00 \+02:00 · Dauer 23 Std\. 0 Min\. · Strecke 2,67 km · im Mittel 0,1 km\/h · Anstieg 10 m/ :
      /^3 pictures · 2026-06-21 10:00:00 – 2026-06-22 09:00:00 \+02:00 · duration 23 h 0 min · distance 2\.67 km · average 0\.1 km\/h · ascent 10 m/;
    check(expected.test(stats), locale + ': statistics ' + JSON.stringify(stats));
    await page.click('#list li.picture:nth-child(1)');
    equal(await text(page, 'panel-time'), '2026-06-21 08:00:00 UTC', locale + ': UTC in the panel');
    equal(await layerNames(page), ['a.example', 'b.example',
      locale === 'de-DE' ? 'Ohne Hintergrund' : 'No background'], locale + ': the backgrounds offered');
    equal(await page.evaluate(() => gpscardMap.tiles.getAttribution()), '&lt;b&gt;A&lt;/b&gt; maps',
      locale + ': the attribution as text');
    equal(await page.evaluate(() => document.querySelectorAll('.leaflet-control-attribution b').length), 0,
      locale + ': no markup from the attribution');
    equal(seen.refused.filter((u) => !u.startsWith('https://a.example/')), [],
      locale + ': only the first background is asked for');
    await context.close();
  }
}

async function testRefusal() {
  // A second run into the same folder replaces nothing without --force.
  const card = path.join(cards, 'empty.img');
  const first = makeMap(card, ['--tiles', 'none'], 'again');
  const index = path.join(first.dir, 'index.html');
  fs.writeFileSync(index, 'mine');
  const again = makeMap(card, ['--tiles', 'none'], 'again');
  equal(again.status, 1, 'second run: exit status');
  check(/holds an earlier map; --force replaces it; nothing written/.test(again.stderr),
    'second run: says an earlier map is there: ' + again.stderr);
  equal(first.stdout, path.join(first.dir, 'index.html') + '\n', 'first run: the page\'s path alone');
  equal(fs.readFileSync(index, 'utf8'), 'mine', 'second run: index.html left alone');
  const forced = makeMap(card, ['--tiles', 'none', '--force'], 'again');
  equal(forced.status, 0, 'forced run: exit status');
  check(fs.readFileSync(index, 'utf8') !== 'mine', 'forced run: index.html replaced');
}

const started = Date.now();
function phase(name) { console.log(name + ' done after ' + ((Date.now() - started) / 1000).toFixed(1) + ' s'); }
const browser = await chromium.launch({ executablePath: chromiumPath, headless: true });
try {
  await testCrafted(browser);
  phase('crafted card');
  await testPages(browser);
  phase('pages');
  await testDaysAndLayers(browser);
  phase('days and layers');
  await testRefusal();
  phase('refusal');
} finally {
  await browser.close();
}
console.log(failures ? failures + ' check(s) failed' : 'all map page checks passed');
process.exit(failures ? 1 : 0);
