#!/usr/bin/env node
// Builds data/zones.bin, the time-zone boundaries gpscard looks positions up
// in, from the polygons of the timezone-boundary-builder project as the npm
// package geo-tz ships them (data/timezones.geojson.*, ODbL).
//
//   npm install --prefix /tmp/zone-source geo-tz@8.1.10
//   node tools/make_zone_data.cjs /tmp/zone-source/node_modules/geo-tz data/zones.bin \
//        [--points tests/data/zone_points.txt]
//
// The source holds a quadtree over the world whose leaves at 512 x 512 cells
// are either one zone, open sea, or the polygons clipped to that cell (geobuf).
// The output keeps that grid and, below each cell with polygons, a quadtree of
// its own whose leaves hold few enough vertices for a quick crossing test.
// Vertices are stored as 16-bit steps of their grid cell (about 1.2 m by 0.6 m
// at most) after a simplification that moves no boundary more than
// SIMPLIFY_METRES. The file layout is written out in src/geo/zone_lookup.cpp.
//
// Afterwards the script looks up points on a grid in every cell with polygons,
// both in the source polygons and in the file it wrote, and prints the share
// that agree, split by the distance of the point from the nearest boundary.
// Re-running it on the same source gives the same bytes.
'use strict';
const fs = require('fs');
const path = require('path');
const { createRequire } = require('module');

const GRID_BITS = 9;
const GRID = 1 << GRID_BITS;
const CELL_W = 360 / GRID;
const CELL_H = 180 / GRID;
const STEPS = 65535;
const SEA = 0xffff;
const MAX_LEAF_VERTICES = 128;
const MAX_DEPTH = 9;
const SIMPLIFY_METRES = 10;
const NEAR_METRES = 100;

function usage() {
    console.error('usage: make_zone_data.cjs GEO_TZ_FOLDER OUTPUT [--points FILE]');
    process.exit(2);
}

const args = process.argv.slice(2);
if (args.length !== 2 && args.length !== 4) usage();
const [sourceDir, outputPath] = args;
const pointsPath = args[2] === '--points' ? args[3] : null;
if (args.length === 4 && !pointsPath) usage();

const req = createRequire(path.join(path.resolve(sourceDir), 'package.json'));
const geobuf = req('geobuf');
const Pbf = req('pbf');
const index = JSON.parse(fs.readFileSync(path.join(sourceDir, 'data/timezones.geojson.index.json')));
const blob = fs.readFileSync(path.join(sourceDir, 'data/timezones.geojson.geo.dat'));

// --- the source tree: a = north-east, b = north-west, c = south-west, d = south-east
const QUADRANT = { a: [1, 1], b: [0, 1], c: [0, 0], d: [1, 0] };
const cells = new Array(GRID * GRID).fill(null);  // {zone} | {features} ; null = sea

function fillSource(node, col, row, depth) {
    if (Array.isArray(node)) {
        const span = 1 << (GRID_BITS - depth);
        for (let r = 0; r < span; ++r)
            for (let c = 0; c < span; ++c) cells[(row * span + r) * GRID + col * span + c] = { zone: node[0] };
        return;
    }
    if (node.pos !== undefined) {
        if (depth !== GRID_BITS) throw new Error('polygon leaf above the grid: depth ' + depth);
        const fc = geobuf.decode(new Pbf(blob.subarray(node.pos, node.pos + node.len)));
        cells[row * GRID + col] = { features: fc.features };
        return;
    }
    for (const key of Object.keys(node)) {
        const [east, north] = QUADRANT[key];
        fillSource(node[key], col * 2 + east, row * 2 + north, depth + 1);
    }
}
fillSource(index.lookup, 0, 0, 0);

const names = [];
const nameIds = new Map();
function zoneId(name) {
    if (!nameIds.has(name)) {
        nameIds.set(name, names.length);
        names.push(name);
    }
    return nameIds.get(name);
}
for (const name of [...index.timezones].sort()) zoneId(name);

// --- polygons in a cell's steps: rings of [x, y], grouped by zone in source order
function cellRings(cell, col, row) {
    const west = -180 + col * CELL_W, south = -90 + row * CELL_H;
    const byZone = new Map();
    for (const feature of cell.features) {
        const id = zoneId(feature.properties.tzid);
        const polygons = feature.geometry.type === 'Polygon' ? [feature.geometry.coordinates]
                                                             : feature.geometry.coordinates;
        if (!byZone.has(id)) byZone.set(id, []);
        for (const polygon of polygons)
            for (const ring of polygon)
                byZone.get(id).push(ring.map(([lon, lat]) => [
                    Math.min(STEPS, Math.max(0, (lon - west) / CELL_W * STEPS)),
                    Math.min(STEPS, Math.max(0, (lat - south) / CELL_H * STEPS))]));
    }
    return [...byZone].map(([zone, rings]) => ({ zone, rings }));
}

// Douglas-Peucker on a closed ring, distances in metres at the cell's latitude.
function simplify(ring, mx, my) {
    const n = ring.length - (ring.length > 1 && ring[0][0] === ring[ring.length - 1][0] &&
                             ring[0][1] === ring[ring.length - 1][1] ? 1 : 0);
    if (n < 4) return ring.slice(0, n);
    const keep = new Uint8Array(n);
    let far = 0, farD = -1;
    for (let i = 1; i < n; ++i) {
        const d = Math.hypot((ring[i][0] - ring[0][0]) * mx, (ring[i][1] - ring[0][1]) * my);
        if (d > farD) { farD = d; far = i; }
    }
    keep[0] = keep[far] = 1;
    const stack = [[0, far], [far, n]];
    while (stack.length) {
        const [a, b] = stack.pop();
        const p = ring[a], q = ring[b % n];
        const dx = (q[0] - p[0]) * mx, dy = (q[1] - p[1]) * my, len2 = dx * dx + dy * dy;
        let best = -1, bestD = SIMPLIFY_METRES;
        for (let i = a + 1; i < b; ++i) {
            const ex = (ring[i][0] - p[0]) * mx, ey = (ring[i][1] - p[1]) * my;
            let t = len2 > 0 ? (ex * dx + ey * dy) / len2 : 0;
            t = Math.max(0, Math.min(1, t));
            const d = Math.hypot(ex - t * dx, ey - t * dy);
            if (d > bestD) { bestD = d; best = i; }
        }
        if (best >= 0) {
            keep[best] = 1;
            stack.push([a, best], [best, b]);
        }
    }
    return ring.slice(0, n).filter((_, i) => keep[i]);
}

// Sutherland-Hodgman against one side; the output may run along the side,
// which leaves the crossing count of points inside the box unchanged.
function clipSide(ring, inside, cut) {
    const out = [];
    for (let i = 0; i < ring.length; ++i) {
        const p = ring[i], q = ring[(i + 1) % ring.length];
        const pin = inside(p), qin = inside(q);
        if (pin) out.push(p);
        if (pin !== qin) out.push(cut(p, q));
    }
    return out;
}
function clipBox(ring, x0, y0, x1, y1) {
    const atX = (x) => (p, q) => [x, p[1] + (q[1] - p[1]) * (x - p[0]) / (q[0] - p[0])];
    const atY = (y) => (p, q) => [p[0] + (q[0] - p[0]) * (y - p[1]) / (q[1] - p[1]), y];
    let r = clipSide(ring, (p) => p[0] >= x0, atX(x0));
    r = clipSide(r, (p) => p[0] <= x1, atX(x1));
    r = clipSide(r, (p) => p[1] >= y0, atY(y0));
    return clipSide(r, (p) => p[1] <= y1, atY(y1));
}
function area(ring) {
    let a = 0;
    for (let i = 0; i < ring.length; ++i) {
        const p = ring[i], q = ring[(i + 1) % ring.length];
        a += p[0] * q[1] - q[0] * p[1];
    }
    return a / 2;
}
// Even-odd over all rings of one zone.
function insideRings(rings, x, y) {
    let inside = false;
    for (const ring of rings)
        for (let i = 0, j = ring.length - 1; i < ring.length; j = i++) {
            const [xi, yi] = ring[i], [xj, yj] = ring[j];
            if ((yi > y) !== (yj > y) && x < xj + (y - yj) * (xi - xj) / (yi - yj)) inside = !inside;
        }
    return inside;
}

// --- output
const nodeBytes = [];
let nodeSize = 0;
function emit(buffer) {
    const at = nodeSize;
    nodeBytes.push(buffer);
    nodeSize += buffer.length;
    return at;
}
const KIND_ZONE = 0, KIND_BRANCH = 1, KIND_LEAF = 2;
const entry = (kind, value) => ((kind << 30) | value) >>> 0;

function quantize(zones) {
    return zones.map(({ zone, rings }) => ({
        zone,
        rings: rings.map((r) => r.map(([x, y]) => [Math.round(x), Math.round(y)]))
                    .filter((r) => r.length >= 3 && area(r) !== 0),
    })).filter((z) => z.rings.length);
}

// Whether every edge of the clipped rings runs along one side of the box:
// then the zone either covers the whole box or none of it.
function alongSides(rings, x0, y0, x1, y1) {
    const sides = (p) => (p[0] === x0 ? 1 : 0) | (p[0] === x1 ? 2 : 0) | (p[1] === y0 ? 4 : 0) | (p[1] === y1 ? 8 : 0);
    return rings.every((r) => r.every((p, i) => (sides(p) & sides(r[(i + 1) % r.length])) !== 0));
}

function build(zones, x0, y0, x1, y1, depth) {
    const kept = [];
    for (const { zone, rings } of zones) {
        const clipped = rings.map((r) => clipBox(r, x0, y0, x1, y1)).filter((r) => r.length >= 3);
        if (!clipped.length) continue;
        if (alongSides(clipped, x0, y0, x1, y1)) {
            if (!insideRings(clipped, (x0 + x1) / 2, (y0 + y1) / 2)) continue;
            // The first zone in order that covers the box answers for all of it.
            if (!kept.length) return entry(KIND_ZONE, zone);
            kept.push({ zone, rings: [[[x0, y0], [x1, y0], [x1, y1], [x0, y1]]] });
            break;
        }
        kept.push({ zone, rings: clipped });
    }
    if (!kept.length) return entry(KIND_ZONE, SEA);
    const vertices = kept.reduce((s, z) => s + z.rings.reduce((t, r) => t + r.length, 0), 0);
    if (vertices > MAX_LEAF_VERTICES && depth < MAX_DEPTH) {
        const xm = Math.floor((x0 + x1) / 2), ym = Math.floor((y0 + y1) / 2);
        const children = [build(kept, x0, y0, xm, ym, depth + 1), build(kept, xm, y0, x1, ym, depth + 1),
                          build(kept, x0, ym, xm, y1, depth + 1), build(kept, xm, ym, x1, y1, depth + 1)];
        const b = Buffer.alloc(16);
        children.forEach((c, i) => b.writeUInt32LE(c, i * 4));
        return entry(KIND_BRANCH, emit(b));
    }
    const q = quantize(kept);
    if (!q.length) return entry(KIND_ZONE, SEA);
    const parts = [];
    const head = Buffer.alloc(2);
    head.writeUInt16LE(q.length);
    parts.push(head);
    for (const { zone, rings } of q) {
        const z = Buffer.alloc(4);
        z.writeUInt16LE(zone, 0);
        z.writeUInt16LE(rings.length, 2);
        parts.push(z);
        for (const ring of rings) {
            stats.written += ring.length;
            if (ring.length > 0xffff) throw new Error('ring too long');
            const b = Buffer.alloc(2 + ring.length * 4);
            b.writeUInt16LE(ring.length, 0);
            ring.forEach(([x, y], i) => { b.writeUInt16LE(x, 2 + i * 4); b.writeUInt16LE(y, 4 + i * 4); });
            parts.push(b);
        }
    }
    return entry(KIND_LEAF, emit(Buffer.concat(parts)));
}

// Vertices after simplification, and as written (clipping adds some).
const stats = { source: 0, written: 0 };
const grid = Buffer.alloc(GRID * GRID * 4);
for (let row = 0; row < GRID; ++row) {
    const lat = -90 + (row + 0.5) * CELL_H;
    const my = CELL_H / STEPS * 110574, mx = CELL_W / STEPS * 111320 * Math.cos(lat * Math.PI / 180);
    for (let col = 0; col < GRID; ++col) {
        const cell = cells[row * GRID + col];
        let e = entry(KIND_ZONE, SEA);
        if (cell && cell.zone !== undefined) e = entry(KIND_ZONE, zoneId(index.timezones[cell.zone]));
        if (cell && cell.features) {
            const zones = cellRings(cell, col, row).map(({ zone, rings }) => (
                { zone, rings: rings.map((r) => simplify(r, mx, my)).filter((r) => r.length >= 3) }));
            stats.source += cell.features.length && zones.reduce((s, z) => s + z.rings.reduce((t, r) => t + r.length, 0), 0);
            e = build(zones, 0, 0, STEPS, STEPS, 0);
        }
        grid.writeUInt32LE(e, (row * GRID + col) * 4);
    }
}

// Header: magic, grid bits, zone count, then the offsets of the name table,
// the grid and the nodes from the start of the file.
const nameOffsets = Buffer.alloc(names.length * 4);
const nameText = [];
let textAt = nameOffsets.length;
names.forEach((n, i) => {
    nameOffsets.writeUInt32LE(textAt, i * 4);
    const b = Buffer.from(n + '\0', 'ascii');
    nameText.push(b);
    textAt += b.length;
});
const namesBlock = Buffer.concat([nameOffsets, ...nameText]);
const pad = (n) => (4 - (n % 4)) % 4;
const header = Buffer.alloc(32);
const namesAt = header.length;
const gridAt = namesAt + namesBlock.length + pad(namesBlock.length);
const nodesAt = gridAt + grid.length;
header.write('GPSZONE1', 0, 'ascii');
header.writeUInt32LE(GRID_BITS, 8);
header.writeUInt32LE(names.length, 12);
header.writeUInt32LE(namesAt, 16);
header.writeUInt32LE(gridAt, 20);
header.writeUInt32LE(nodesAt, 24);
header.writeUInt32LE(nodesAt + nodeSize, 28);
const file = Buffer.concat([header, namesBlock, Buffer.alloc(pad(namesBlock.length)), grid, ...nodeBytes]);
fs.writeFileSync(outputPath, file);
console.log(`${outputPath}: ${file.length} bytes, ${names.length} zones`, stats);

// --- the check: the written file against the source polygons
function lookupFile(lat, lon) {
    const col = Math.min(GRID - 1, Math.floor((lon + 180) / CELL_W));
    const row = Math.min(GRID - 1, Math.floor((lat + 90) / CELL_H));
    let x = ((lon + 180) / CELL_W - col) * STEPS, y = ((lat + 90) / CELL_H - row) * STEPS;
    let e = file.readUInt32LE(gridAt + (row * GRID + col) * 4);
    let x0 = 0, y0 = 0, x1 = STEPS, y1 = STEPS;
    while (e >>> 30 === KIND_BRANCH) {
        const xm = Math.floor((x0 + x1) / 2), ym = Math.floor((y0 + y1) / 2);
        const i = (x >= xm ? 1 : 0) + (y >= ym ? 2 : 0);
        if (x >= xm) x0 = xm; else x1 = xm;
        if (y >= ym) y0 = ym; else y1 = ym;
        e = file.readUInt32LE(nodesAt + (e & 0x3fffffff) + i * 4);
    }
    if (e >>> 30 === KIND_ZONE) return e & 0xffff;
    let at = nodesAt + (e & 0x3fffffff);
    const zoneCount = file.readUInt16LE(at);
    at += 2;
    for (let z = 0; z < zoneCount; ++z) {
        const zone = file.readUInt16LE(at), ringCount = file.readUInt16LE(at + 2);
        at += 4;
        const rings = [];
        for (let r = 0; r < ringCount; ++r) {
            const n = file.readUInt16LE(at);
            const ring = [];
            for (let i = 0; i < n; ++i) ring.push([file.readUInt16LE(at + 2 + i * 4), file.readUInt16LE(at + 4 + i * 4)]);
            rings.push(ring);
            at += 2 + n * 4;
        }
        if (insideRings(rings, x, y)) return zone;
    }
    return SEA;
}

function distanceToEdges(zones, x, y, mx, my) {
    let best = Infinity;
    for (const { rings } of zones)
        for (const ring of rings)
            for (let i = 0, j = ring.length - 1; i < ring.length; j = i++) {
                const px = ring[j][0], py = ring[j][1];
                const dx = (ring[i][0] - px) * mx, dy = (ring[i][1] - py) * my;
                const ex = (x - px) * mx, ey = (y - py) * my, len2 = dx * dx + dy * dy;
                const t = len2 > 0 ? Math.max(0, Math.min(1, (ex * dx + ey * dy) / len2)) : 0;
                best = Math.min(best, Math.hypot(ex - t * dx, ey - t * dy));
            }
    return best;
}

const SAMPLES = 8;
const tally = { near: [0, 0], far: [0, 0] };
const checkPoints = [];
let seed = 12345;
const random = () => (seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648;
for (let row = 0; row < GRID; ++row) {
    const lat = -90 + (row + 0.5) * CELL_H;
    const my = CELL_H / STEPS * 110574, mx = CELL_W / STEPS * 111320 * Math.cos(lat * Math.PI / 180);
    for (let col = 0; col < GRID; ++col) {
        const cell = cells[row * GRID + col];
        if (!cell || !cell.features) continue;
        const zones = cellRings(cell, col, row);
        for (let s = 0; s < SAMPLES * SAMPLES; ++s) {
            const x = ((s % SAMPLES) + random()) / SAMPLES * STEPS;
            const y = (Math.floor(s / SAMPLES) + random()) / SAMPLES * STEPS;
            const pLat = -90 + (row + y / STEPS) * CELL_H, pLon = -180 + (col + x / STEPS) * CELL_W;
            let expected = SEA;
            for (const z of zones)
                if (insideRings(z.rings, x, y)) { expected = z.zone; break; }
            const got = lookupFile(pLat, pLon);
            // The source's own cells were clipped a few metres short of the
            // cell's edges; those edges count as boundaries too.
            const d = Math.min(distanceToEdges(zones, x, y, mx, my), x * mx, (STEPS - x) * mx, y * my, (STEPS - y) * my);
            const bucket = d > NEAR_METRES ? tally.far : tally.near;
            bucket[0] += got === expected ? 1 : 0;
            bucket[1] += 1;
            if (got !== expected && d > NEAR_METRES && tally.far[1] - tally.far[0] < 30)
                console.log('differs', pLat.toFixed(6), pLon.toFixed(6), names[expected], names[got], d.toFixed(0));
            if (d > NEAR_METRES && random() < 0.0008) checkPoints.push([pLat, pLon, expected]);
        }
    }
}
const share = ([agree, all]) => `${agree} of ${all} (${(100 * agree / Math.max(1, all)).toFixed(4)} %)`;
console.log(`points more than ${NEAR_METRES} m from a boundary agreeing: ${share(tally.far)}`);
console.log(`points within ${NEAR_METRES} m of a boundary agreeing: ${share(tally.near)}`);
if (pointsPath) {
    const lines = checkPoints.map(([la, lo, z]) => `${la.toFixed(6)} ${lo.toFixed(6)} ${z === SEA ? '-' : names[z]}`);
    fs.writeFileSync(pointsPath, '# latitude longitude zone ("-": outside every zone), from make_zone_data.cjs\n' +
                                     lines.join('\n') + '\n');
    console.log(`${pointsPath}: ${lines.length} points`);
}
if (tally.far[0] !== tally.far[1]) process.exitCode = 1;
