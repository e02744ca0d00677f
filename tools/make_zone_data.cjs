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
// SIMPLIFY_METRES. The file layout is written out in src/geo/zone_map.cpp.
//
// Afterwards the script looks up points on a grid in every cell with polygons,
// both in the source polygons and in the file it wrote, and prints the share
// that agree, split by the distance of the point from the nearest boundary.
// Re-running it on the same source gives the same bytes.
'use strict';
const fs = require('fs');
const path = require('path');
const { createRequire } = require('module');
const { STEPS, NONE: SEA, KIND_ONE: KIND_ZONE, entry, simplify, insideRings, TreeWriter, lookupTree,
        distanceToEdges, stepMetres } = require('./polygon_grid.cjs');

const GRID_BITS = 9;
const GRID = 1 << GRID_BITS;
const CELL_W = 360 / GRID;
const CELL_H = 180 / GRID;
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

// Vertices after simplification, and as written (clipping adds some).
const stats = { source: 0, written: 0 };
const tree = new TreeWriter(MAX_LEAF_VERTICES, MAX_DEPTH);
const grid = Buffer.alloc(GRID * GRID * 4);
for (let row = 0; row < GRID; ++row) {
    const lat = -90 + (row + 0.5) * CELL_H;
    const { mx, my } = stepMetres(CELL_W, CELL_H, lat);
    for (let col = 0; col < GRID; ++col) {
        const cell = cells[row * GRID + col];
        let e = entry(KIND_ZONE, SEA);
        if (cell && cell.zone !== undefined) e = entry(KIND_ZONE, zoneId(index.timezones[cell.zone]));
        if (cell && cell.features) {
            const zones = cellRings(cell, col, row).map(({ zone, rings }) => (
                { zone, rings: rings.map((r) => simplify(r, mx, my, SIMPLIFY_METRES)).filter((r) => r.length >= 3) }));
            stats.source += cell.features.length && zones.reduce((s, z) => s + z.rings.reduce((t, r) => t + r.length, 0), 0);
            e = tree.build(zones);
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
header.writeUInt32LE(nodesAt + tree.size, 28);
stats.written = tree.written;
const file = Buffer.concat([header, namesBlock, Buffer.alloc(pad(namesBlock.length)), grid, ...tree.parts]);
fs.writeFileSync(outputPath, file);
console.log(`${outputPath}: ${file.length} bytes, ${names.length} zones`, stats);

// --- the check: the written file against the source polygons
const lookupFile = (lat, lon) => lookupTree(file, GRID_BITS, gridAt, nodesAt, lat, lon);

const SAMPLES = 8;
const tally = { near: [0, 0], far: [0, 0] };
const checkPoints = [];
let seed = 12345;
const random = () => (seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648;
for (let row = 0; row < GRID; ++row) {
    const lat = -90 + (row + 0.5) * CELL_H;
    const { mx, my } = stepMetres(CELL_W, CELL_H, lat);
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
