// The height profile: height over time for the track's points that have
// both, drawn as SVG, with a cursor at the time of the selected picture.
window.GpscardProfile = function (svg, track, T) {
  'use strict';
  var NS = 'http://www.w3.org/2000/svg';
  var margin = { left: 52, right: 12, top: 10, bottom: 22 };
  var points = [];
  track.forEach(function (segment, s) {
    segment.forEach(function (p) {
      if (typeof p[2] === 'number' && typeof p[3] === 'string')
        points.push({ t: Date.parse(p[3]), h: p[2], segment: s });
    });
  });
  var range = { t0: Infinity, t1: -Infinity, h0: Infinity, h1: -Infinity };
  points.forEach(function (p) {
    range.t0 = Math.min(range.t0, p.t); range.t1 = Math.max(range.t1, p.t);
    range.h0 = Math.min(range.h0, p.h); range.h1 = Math.max(range.h1, p.h);
  });
  var usable = points.length >= 2 && range.t1 > range.t0;
  if (range.h1 === range.h0) { range.h0 -= 1; range.h1 += 1; }
  var cursorLine = null;
  var cursorTime = null;

  function node(tag, attributes, text) {
    var e = document.createElementNS(NS, tag);
    Object.keys(attributes).forEach(function (k) { e.setAttribute(k, attributes[k]); });
    if (text !== undefined) e.textContent = text;
    return e;
  }
  function timeText(ms) {
    return new Date(ms).toISOString().replace('.000Z', ' UTC').replace('T', ' ');
  }
  function size() {
    var box = svg.getBoundingClientRect();
    return { w: Math.max(box.width, 200), h: Math.max(box.height, 80) };
  }
  function x(t, s) {
    return margin.left + (t - range.t0) / (range.t1 - range.t0) * (s.w - margin.left - margin.right);
  }
  function y(h, s) {
    return s.h - margin.bottom - (h - range.h0) / (range.h1 - range.h0) * (s.h - margin.top - margin.bottom);
  }

  function draw() {
    while (svg.firstChild) svg.removeChild(svg.firstChild);
    var s = size();
    svg.setAttribute('viewBox', '0 0 ' + s.w + ' ' + s.h);
    if (!usable) {
      svg.appendChild(node('text', { x: 12, y: s.h / 2, 'class': 'empty' }, T.noProfile));
      return;
    }
    var d = '';
    points.forEach(function (p, i) {
      var move = i === 0 || points[i - 1].segment !== p.segment;
      d += (move ? 'M' : 'L') + x(p.t, s).toFixed(1) + ' ' + y(p.h, s).toFixed(1);
    });
    svg.appendChild(node('line', { 'class': 'axis', x1: margin.left, y1: s.h - margin.bottom,
      x2: s.w - margin.right, y2: s.h - margin.bottom }));
    svg.appendChild(node('line', { 'class': 'axis', x1: margin.left, y1: margin.top,
      x2: margin.left, y2: s.h - margin.bottom }));
    svg.appendChild(node('path', { 'class': 'line', d: d }));
    svg.appendChild(node('text', { x: 4, y: margin.top + 10 }, range.h1.toFixed(0) + ' m'));
    svg.appendChild(node('text', { x: 4, y: s.h - margin.bottom }, range.h0.toFixed(0) + ' m'));
    var first = timeText(range.t0);
    var last = timeText(range.t1);
    svg.appendChild(node('text', { x: margin.left, y: s.h - 6 }, first));
    svg.appendChild(node('text', { x: s.w - margin.right, y: s.h - 6, 'text-anchor': 'end' }, last));
    cursorLine = node('line', { 'class': 'cursor', x1: 0, x2: 0, y1: margin.top,
      y2: s.h - margin.bottom, visibility: 'hidden' });
    svg.appendChild(cursorLine);
    cursor(cursorTime);
  }

  // Puts the cursor at an ISO time; hides it for none or one outside the track.
  function cursor(iso) {
    cursorTime = iso;
    if (!cursorLine) return;
    var t = iso ? Date.parse(iso) : NaN;
    if (!(t >= range.t0 && t <= range.t1)) {
      cursorLine.setAttribute('visibility', 'hidden');
      return;
    }
    var at = x(t, size()).toFixed(1);
    cursorLine.setAttribute('x1', at);
    cursorLine.setAttribute('x2', at);
    cursorLine.setAttribute('visibility', 'visible');
  }

  draw();
  window.addEventListener('resize', draw);
  return { cursor: cursor, points: points.length };
};
