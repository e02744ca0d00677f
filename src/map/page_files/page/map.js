// The picture map: reads GPSCARD_MAP (data.js) and builds the map, the
// list, the picture panel, the height profile and the statistics line.
// Every text that comes from the card is set through textContent.
(function () {
  'use strict';

  function count(n, one, many) { return n + ' ' + (n === 1 ? one : many); }

  var TEXTS = {
    de: {
      noData: 'data.js fehlt oder ist unlesbar: keine Bilder zu zeigen.',
      pictures: 'Bilder', time: 'Zeit (UTC)', localTime: 'Ortszeit', place: 'Ort', height: 'Höhe', position: 'Position',
      full: 'Bild in voller Größe öffnen', noThumb: 'Kein Vorschaubild',
      notWrittenLink: 'Bild nicht geschrieben', noPlace: 'ohne Position',
      keys: '← und → blättern durch die Bilder.',
      stats: function (s) {
        return s.count + ' Bilder · ' + s.span + (s.duration ? ' · Dauer ' + s.duration : '') +
          ' · Strecke ' + s.km + ' km' + (s.speed ? ' · im Mittel ' + s.speed + ' km/h' : '') +
          ' · Anstieg ' + s.ascent + ' m (Schwelle ' + s.threshold + ' m)' +
          (s.places ? ' · Orte: ' + s.places : '');
      },
      more: function (n) { return 'und ' + n + ' weitere'; },
      noTimes: 'keine Zeiten', noDate: 'ohne Datum', plainLayer: 'Ohne Hintergrund',
      noFix: function (n) { return count(n, 'Bild', 'Bilder') + ' ohne Position (kein GPS-Empfang): nur in der Liste.'; },
      badPosition: function (n) {
        return count(n, 'Bild', 'Bilder') + ' mit unbrauchbarer Position (keine Zahl oder außerhalb des Bereichs): nur in der Liste.';
      },
      noHeight: function (n) { return count(n, 'Bild', 'Bilder') + ' ohne brauchbare Höhe.'; },
      noTime: function (n) { return count(n, 'Bild', 'Bilder') + ' ohne gültige Zeit.'; },
      notWritten: function (n) { return count(n, 'Bild wurde', 'Bilder wurden') + ' nicht geschrieben.'; },
      noThumbs: function (n) { return count(n, 'Bild', 'Bilder') + ' ohne Vorschaubild.'; },
      noPictures: 'Die Karte enthält keine Bilder.',
      noPositions: 'Kein Eintrag hat eine Position: die Karte bleibt leer.',
      noTiles: 'Keine Kartenkacheln erreichbar: Karte ohne Hintergrund.',
      noProfile: 'Kein Höhenprofil: zu wenige Punkte mit Höhe und Zeit.',
      profile: 'Höhenprofil'
    },
    en: {
      noData: 'data.js is missing or unreadable: no pictures to show.',
      pictures: 'Pictures', time: 'Time (UTC)', localTime: 'Local time', place: 'Place', height: 'Height', position: 'Position',
      full: 'Open the full picture', noThumb: 'No thumbnail',
      notWrittenLink: 'Picture not written', noPlace: 'no position',
      keys: '← and → step through the pictures.',
      stats: function (s) {
        return s.count + ' pictures · ' + s.span + (s.duration ? ' · duration ' + s.duration : '') +
          ' · distance ' + s.km + ' km' + (s.speed ? ' · average ' + s.speed + ' km/h' : '') +
          ' · ascent ' + s.ascent + ' m (threshold ' + s.threshold + ' m)' +
          (s.places ? ' · places: ' + s.places : '');
      },
      more: function (n) { return 'and ' + n + ' more'; },
      noTimes: 'no times', noDate: 'no date', plainLayer: 'No background',
      noFix: function (n) { return count(n, 'picture', 'pictures') + ' without a position (no GPS fix): listed only.'; },
      badPosition: function (n) {
        return count(n, 'picture', 'pictures') + ' with an unusable position (not a number or out of range): listed only.';
      },
      noHeight: function (n) { return count(n, 'picture', 'pictures') + ' without a usable height.'; },
      noTime: function (n) { return count(n, 'picture', 'pictures') + ' without a valid time.'; },
      notWritten: function (n) { return count(n, 'picture was', 'pictures were') + ' not written.'; },
      noThumbs: function (n) { return count(n, 'picture', 'pictures') + ' without a thumbnail.'; },
      noPictures: 'The map holds no pictures.',
      noPositions: 'No entry has a position: the map stays empty.',
      noTiles: 'No map tiles could be loaded: the map has no background.',
      noProfile: 'No height profile: too few points with height and time.',
      profile: 'Height profile'
    }
  };
  var lang = /^de\b/i.test(navigator.language || '') ? 'de' : 'en';
  var T = TEXTS[lang];
  document.documentElement.lang = lang;

  function byId(id) { return document.getElementById(id); }
  function make(tag, className, text) {
    var e = document.createElement(tag);
    if (className) e.className = className;
    if (text !== undefined && text !== null) e.textContent = text;
    return e;
  }
  function note(text) { byId('notes').appendChild(make('li', null, text)); }
  // Positions keep the point in every language, as coordinates are pasted.
  function fixed(value, digits) { return Number(value).toFixed(digits); }
  var format = window.GpscardFormat(lang);
  var timeText = format.utcText;

  var data = window.GPSCARD_MAP;
  if (!data || !Array.isArray(data.pictures) || !Array.isArray(data.track)) {
    note(T.noData);
    return;
  }
  var pictures = data.pictures;
  if (data.title) byId('title').textContent = data.title + ' – gpscard';
  document.title = byId('title').textContent;
  byId('list-title').textContent = T.pictures;
  byId('label-time').textContent = T.time;
  byId('label-local-time').textContent = T.localTime;
  byId('label-place').textContent = T.place;
  byId('label-height').textContent = T.height;
  byId('label-position').textContent = T.position;
  byId('panel-keys').textContent = T.keys;
  byId('profile').setAttribute('aria-label', T.profile);

  var state = { selected: -1, ready: false, readyMs: null, plain: false };

  var map = L.map('map', { keyboard: false, zoomSnap: 0.5, maxZoom: 19 });
  L.control.scale({ imperial: false }).addTo(map);

  function plainGround() {
    byId('map').classList.add('plain');
    state.plain = true;
  }
  // A user's attribution is text: Leaflet would take it for markup.
  function escaped(text) {
    var e = document.createElement('span');
    e.textContent = text;
    return e.innerHTML;
  }
  // The backgrounds data.js names, offered as layers when there are more than
  // one; the first is shown. Plain ground when none loads.
  var tiles = (function backgrounds() {
    var sources = Array.isArray(data.tiles) ? data.tiles : [];
    var layers = {};
    var first = null;
    var loaded = false;
    sources.forEach(function (source) {
      if (typeof source.url !== 'string') return;
      var attribution = source.openStreetMap ?
        '&copy; <a href="https://www.openstreetmap.org/copyright">OpenStreetMap</a>' +
          (lang === 'de' ? '-Mitwirkende' : ' contributors') : escaped(source.attribution || '');
      var layer = L.tileLayer(source.url, { maxZoom: 19, attribution: attribution });
      layer.on('tileload', function () {
        loaded = true;
        byId('map').classList.remove('plain');
      });
      layer.on('tileerror', function () {
        if (loaded || state.plain) return;
        plainGround();
        note(T.noTiles);
      });
      layers[source.name || source.url] = layer;
      if (!first) first = layer;
    });
    if (!first) { plainGround(); return null; }
    first.addTo(map);
    if (Object.keys(layers).length > 1) {
      layers[T.plainLayer] = L.layerGroup();
      L.control.layers(layers, null, { collapsed: false }).addTo(map);
    }
    return first;
  })();

  var bounds = L.latLngBounds([]);
  data.track.forEach(function (segment) {
    var line = segment.map(function (p) { return [p[0], p[1]]; });
    line.forEach(function (p) { bounds.extend(p); });
    if (line.length > 1) L.polyline(line, { color: '#c0392b', weight: 3, opacity: 0.8 }).addTo(map);
  });

  var thumbs = window.GpscardThumbs(pictures);
  var markers = pictures.map(function (p, i) {
    if (typeof p.lat !== 'number' || typeof p.lon !== 'number') return null;
    var marker = L.marker([p.lat, p.lon], {
      title: p.name, keyboard: false, icon: thumbs.markerIcon(p)
    });
    marker.pictureIndex = i;
    marker.on('click', function () { select(i); });
    bounds.extend(marker.getLatLng());
    return marker;
  });
  var placed = markers.filter(function (m) { return m; });
  var cluster = L.markerClusterGroup({
    chunkedLoading: true,
    maxClusterRadius: 56,
    iconCreateFunction: thumbs.clusterIcon,
    chunkProgress: function (done, total) {
      if (done === total) markersDrawn();
    }
  });
  map.addLayer(cluster);
  var ring = L.circleMarker([0, 0], {
    radius: 18, color: '#2b6cb0', weight: 3, fill: false, interactive: false,
    className: 'selection-ring'
  });

  if (!bounds.isValid()) {
    map.setView([20, 0], 2);
    note(T.noPositions);
  } else if (bounds.getNorthEast().equals(bounds.getSouthWest())) {
    map.setView(bounds.getCenter(), 16);
  } else {
    map.fitBounds(bounds, { padding: [24, 24] });
  }
  cluster.addLayers(placed);
  if (placed.length === 0) markersDrawn();

  function markersDrawn() {
    if (state.ready) return;
    state.ready = true;
    // Since the page began to load.
    state.readyMs = performance.now();
  }

  var rows = window.GpscardDayList(byId('list'), pictures, format, T, function (i) { select(i); });

  function showPanel(p) {
    byId('panel').hidden = false;
    var thumb = byId('panel-thumb');
    var hasThumb = typeof p.thumb === 'string' && p.thumb.indexOf('thumbs/') === 0;
    thumb.hidden = !hasThumb;
    if (hasThumb) thumb.src = p.thumb; else thumb.removeAttribute('src');
    byId('panel-no-thumb').hidden = hasThumb;
    byId('panel-no-thumb').textContent = T.noThumb;
    byId('panel-name').textContent = p.name;
    byId('panel-time').textContent = timeText(p.time);
    // "2026-06-21T09:41:01+02:00" shown as "2026-06-21 09:41:01 +02:00 (Europe/Berlin)".
    byId('panel-local-time').textContent = typeof p.local_time === 'string' ?
      p.local_time.slice(0, 19).replace('T', ' ') + ' ' + p.local_time.slice(19) +
        ' (' + p.zone + ')' : '–';
    byId('panel-place').textContent = format.placeText(p) || '–';
    byId('panel-height').textContent =
      typeof p.ele === 'number' ? format.number(p.ele, 1) + ' m' : '–';
    byId('panel-position').textContent = typeof p.lat === 'number' ?
      fixed(p.lat, 6) + ', ' + fixed(p.lon, 6) : T.noPlace;
    var link = byId('panel-link');
    if (typeof p.file === 'string' && p.file.indexOf('pictures/') === 0) {
      link.href = p.file;
      link.textContent = T.full;
    } else {
      link.removeAttribute('href');
      link.textContent = T.notWrittenLink;
    }
  }

  function select(i) {
    if (i < 0 || i >= pictures.length) return;
    if (state.selected >= 0) rows[state.selected].classList.remove('selected');
    state.selected = i;
    rows[i].classList.add('selected');
    var p = pictures[i];
    // The panel first: it takes room from the list, which then scrolls.
    showPanel(p);
    rows[i].scrollIntoView({ block: 'nearest' });
    if (markers[i]) {
      ring.setLatLng(markers[i].getLatLng()).addTo(map);
      map.panTo(markers[i].getLatLng(), { animate: false });
    } else {
      map.removeLayer(ring);
    }
    profile.cursor(p.time);
  }

  document.addEventListener('keydown', function (event) {
    if (event.altKey || event.ctrlKey || event.metaKey) return;
    if (event.key === 'ArrowRight' || event.key === 'ArrowLeft') {
      if (pictures.length === 0) return;
      var step = event.key === 'ArrowRight' ? 1 : -1;
      var next = state.selected < 0 ? 0 : state.selected + step;
      select(Math.max(0, Math.min(pictures.length - 1, next)));
      event.preventDefault();
    }
  });

  var profile = window.GpscardProfile(byId('profile'), data.track, T);

  (function statistics() {
    var s = data.stats || {};
    // From the first picture to the last, in the local time where each was
    // taken (in UTC for one without).
    var timed = pictures.filter(function (p) { return typeof p.time === 'string'; })
      .sort(function (a, b) { return Date.parse(a.time) - Date.parse(b.time); });
    var span = T.noTimes, seconds = 0;
    if (timed.length > 0) {
      var a = timed[0], b = timed[timed.length - 1];
      seconds = (Date.parse(b.time) - Date.parse(a.time)) / 1000;
      if (typeof a.local_time === 'string' && typeof b.local_time === 'string') {
        var from = format.localParts(a.local_time), to = format.localParts(b.local_time);
        span = from.date + ' ' + from.clock + (from.offset === to.offset ? '' : ' ' + from.offset) +
          ' – ' + (to.date === from.date ? '' : to.date + ' ') + to.clock + ' ' + to.offset;
      } else {
        span = timeText(a.time) + ' – ' + timeText(b.time);
      }
    }
    var metres = s.distance || 0;
    // The trip's places: its first cities, then its countries.
    var cities = Array.isArray(s.cities) ? s.cities : [];
    var countries = (lang === 'de' && Array.isArray(s.countries_de) ? s.countries_de : s.countries) || [];
    var shown = cities.slice(0, 5).join(', ') + (cities.length > 5 ? ' ' + T.more(cities.length - 5) : '');
    var places = shown + (countries.length ? (shown ? ' (' + countries.join(', ') + ')' : countries.join(', ')) : '');
    byId('stats').textContent = T.stats({
      places: places,
      count: pictures.length, span: span, km: format.number(metres / 1000, 2),
      duration: seconds > 0 ? format.duration(seconds) : '',
      speed: seconds > 0 && metres > 0 ? format.number(metres / seconds * 3.6, 1) : '',
      ascent: format.number(s.ascent || 0, 0), threshold: format.number(s.ascentThreshold || 0, 0)
    });
  })();

  (function leftOut() {
    var left = data.leftOut || {};
    if (pictures.length === 0) note(T.noPictures);
    ['noFix', 'badPosition', 'noHeight', 'noTime', 'notWritten', 'noThumbs'].forEach(function (key) {
      var n = left[key === 'noThumbs' ? 'noThumb' : key];
      if (n > 0) note(T[key](n));
    });
  })();

  window.gpscardMap = {
    map: map, tiles: tiles, cluster: cluster, markers: markers, select: select, state: state,
    profile: profile
  };
})();
