// Numbers, times and durations in the page's language: "3,94 km" on a
// German page, "3.94 km" on an English one; local times as the card's
// pictures were taken where they were.
window.GpscardFormat = function (lang) {
  'use strict';
  var locale = lang === 'de' ? 'de-DE' : 'en-GB';
  var formats = {};
  function number(value, digits) {
    if (!formats[digits]) {
      formats[digits] = new Intl.NumberFormat(locale, {
        minimumFractionDigits: digits, maximumFractionDigits: digits, useGrouping: false
      });
    }
    return formats[digits].format(value);
  }
  // "2026-06-21T07:41:01Z" as "2026-06-21 07:41:01 UTC".
  function utcText(iso) { return iso ? iso.replace('T', ' ').replace('Z', ' UTC') : '–'; }
  // "2026-06-21T09:41:01+02:00": its date, its clock and its offset.
  function localParts(iso) {
    return { date: iso.slice(0, 10), clock: iso.slice(11, 19), offset: iso.slice(19) };
  }
  // The day a picture belongs to: where it was taken, else in UTC.
  function dayOf(p) {
    if (typeof p.local_time === 'string') return p.local_time.slice(0, 10);
    if (typeof p.time === 'string') return p.time.slice(0, 10);
    return '';
  }
  // "Sonntag, 21. Juni 2026" of "2026-06-21"; the date's own text where the
  // browser can't tell.
  function dayTitle(day) {
    var m = /^(\d{4})-(\d\d)-(\d\d)$/.exec(day);
    if (!m) return day;
    var date = new Date(Date.UTC(Number(m[1]), Number(m[2]) - 1, Number(m[3]), 12));
    return date.toLocaleDateString(locale, {
      weekday: 'long', year: 'numeric', month: 'long', day: 'numeric', timeZone: 'UTC'
    });
  }
  // The clock a list row shows: the local one, or UTC said as such.
  function rowClock(p) {
    if (typeof p.local_time === 'string') return localParts(p.local_time).clock;
    if (typeof p.time === 'string') return p.time.slice(11, 19) + ' UTC';
    return '–';
  }
  // "1 h 7 min", "45 s"; German "1 Std. 7 Min.".
  function duration(seconds) {
    var s = Math.max(0, Math.round(seconds));
    var h = Math.floor(s / 3600), m = Math.floor((s % 3600) / 60);
    var units = lang === 'de' ? ['Std.', 'Min.', 's'] : ['h', 'min', 's'];
    if (h > 0) return h + ' ' + units[0] + ' ' + m + ' ' + units[1];
    if (m > 0) return m + ' ' + units[1];
    return s + ' ' + units[2];
  }
  // "Kreuth, Bayern, Deutschland (DE)": where the picture was taken, in the
  // page's language where the data has it; empty where nothing is known.
  function placeText(p) {
    var region = lang === 'de' && typeof p.region_de === 'string' ? p.region_de : p.region;
    var country = lang === 'de' && typeof p.country_de === 'string' ? p.country_de : p.country;
    var parts = [p.city, region, country].filter(function (t) { return typeof t === 'string' && t; });
    var text = parts.join(', ');
    if (typeof p.country_code === 'string') text += ' (' + p.country_code + ')';
    return text;
  }
  return {
    number: number, utcText: utcText, localParts: localParts, dayOf: dayOf,
    dayTitle: dayTitle, rowClock: rowClock, duration: duration, placeText: placeText
  };
};
