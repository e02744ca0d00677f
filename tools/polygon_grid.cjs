// The polygon quadtree shared by data/zones.bin and data/places.bin: below
// each grid cell with boundaries, boxes split in four until a leaf holds few
// enough vertices for a quick crossing test. Vertices are 16-bit steps of
// their grid cell; the layout is written out in src/geo/polygon_grid.cpp.
'use strict';

const STEPS = 65535;
const NONE = 0xffff;
const KIND_ONE = 0, KIND_BRANCH = 1, KIND_LEAF = 2;
const entry = (kind, value) => ((kind << 30) | value) >>> 0;

// Douglas-Peucker on a closed ring, distances in metres (mx, my: metres per
// step); no kept line is more than `metres` from the vertices it replaces.
function simplify(ring, mx, my, metres) {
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
        let best = -1, bestD = metres;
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
// Even-odd over all rings of one area.
function insideRings(rings, x, y) {
    let inside = false;
    for (const ring of rings)
        for (let i = 0, j = ring.length - 1; i < ring.length; j = i++) {
            const [xi, yi] = ring[i], [xj, yj] = ring[j];
            if ((yi > y) !== (yj > y) && x < xj + (y - yj) * (xi - xj) / (yi - yj)) inside = !inside;
        }
    return inside;
}

// Whether every edge of the clipped rings runs along one side of the box:
// then the area either covers the whole box or none of it.
function alongSides(rings, x0, y0, x1, y1) {
    const sides = (p) => (p[0] === x0 ? 1 : 0) | (p[0] === x1 ? 2 : 0) | (p[1] === y0 ? 4 : 0) | (p[1] === y1 ? 8 : 0);
    return rings.every((r) => r.every((p, i) => (sides(p) & sides(r[(i + 1) % r.length])) !== 0));
}

function quantize(areas) {
    return areas.map(({ zone, rings }) => ({
        zone,
        rings: rings.map((r) => r.map(([x, y]) => [Math.round(x), Math.round(y)]))
                    .filter((r) => r.length >= 3 && area(r) !== 0),
    })).filter((z) => z.rings.length);
}

// Collects the nodes below the grid cells. build() takes one cell's areas
// ({zone, rings} in steps, in the order lookups try them) and gives the
// cell's grid entry.
class TreeWriter {
    constructor(maxLeafVertices, maxDepth) {
        this.maxLeafVertices = maxLeafVertices;
        this.maxDepth = maxDepth;
        this.parts = [];
        this.size = 0;
        this.written = 0;  // vertices as written (clipping adds some)
    }
    emit(buffer) {
        const at = this.size;
        this.parts.push(buffer);
        this.size += buffer.length;
        return at;
    }
    build(areas, x0 = 0, y0 = 0, x1 = STEPS, y1 = STEPS, depth = 0) {
        const kept = [];
        for (const { zone, rings } of areas) {
            const clipped = rings.map((r) => clipBox(r, x0, y0, x1, y1)).filter((r) => r.length >= 3);
            if (!clipped.length) continue;
            if (alongSides(clipped, x0, y0, x1, y1)) {
                if (!insideRings(clipped, (x0 + x1) / 2, (y0 + y1) / 2)) continue;
                // The first area in order that covers the box answers for all of it.
                if (!kept.length) return entry(KIND_ONE, zone);
                kept.push({ zone, rings: [[[x0, y0], [x1, y0], [x1, y1], [x0, y1]]] });
                break;
            }
            kept.push({ zone, rings: clipped });
        }
        if (!kept.length) return entry(KIND_ONE, NONE);
        const vertices = kept.reduce((s, z) => s + z.rings.reduce((t, r) => t + r.length, 0), 0);
        if (vertices > this.maxLeafVertices && depth < this.maxDepth) {
            const xm = Math.floor((x0 + x1) / 2), ym = Math.floor((y0 + y1) / 2);
            const children = [this.build(kept, x0, y0, xm, ym, depth + 1), this.build(kept, xm, y0, x1, ym, depth + 1),
                              this.build(kept, x0, ym, xm, y1, depth + 1), this.build(kept, xm, ym, x1, y1, depth + 1)];
            const b = Buffer.alloc(16);
            children.forEach((c, i) => b.writeUInt32LE(c, i * 4));
            return entry(KIND_BRANCH, this.emit(b));
        }
        const q = quantize(kept);
        if (!q.length) return entry(KIND_ONE, NONE);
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
                this.written += ring.length;
                if (ring.length > 0xffff) throw new Error('ring too long');
                const b = Buffer.alloc(2 + ring.length * 4);
                b.writeUInt16LE(ring.length, 0);
                ring.forEach(([x, y], i) => { b.writeUInt16LE(x, 2 + i * 4); b.writeUInt16LE(y, 4 + i * 4); });
                parts.push(b);
            }
        }
        return entry(KIND_LEAF, this.emit(Buffer.concat(parts)));
    }
}

// The area a file gives at a position, as the program looks it up: `file`
// the whole file, the grid of 2^gridBits cells at gridAt, the nodes at nodesAt.
function lookupTree(file, gridBits, gridAt, nodesAt, lat, lon) {
    const grid = 1 << gridBits, cellW = 360 / grid, cellH = 180 / grid;
    const col = Math.min(grid - 1, Math.floor((lon + 180) / cellW));
    const row = Math.min(grid - 1, Math.floor((lat + 90) / cellH));
    const x = ((lon + 180) / cellW - col) * STEPS, y = ((lat + 90) / cellH - row) * STEPS;
    let e = file.readUInt32LE(gridAt + (row * grid + col) * 4);
    let x0 = 0, y0 = 0, x1 = STEPS, y1 = STEPS;
    while (e >>> 30 === KIND_BRANCH) {
        const xm = Math.floor((x0 + x1) / 2), ym = Math.floor((y0 + y1) / 2);
        const i = (x >= xm ? 1 : 0) + (y >= ym ? 2 : 0);
        if (x >= xm) x0 = xm; else x1 = xm;
        if (y >= ym) y0 = ym; else y1 = ym;
        e = file.readUInt32LE(nodesAt + (e & 0x3fffffff) + i * 4);
    }
    if (e >>> 30 === KIND_ONE) return e & 0xffff;
    let at = nodesAt + (e & 0x3fffffff);
    const count = file.readUInt16LE(at);
    at += 2;
    for (let z = 0; z < count; ++z) {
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
    return NONE;
}

// Metres from (x, y) to the nearest edge of any of the areas' rings.
function distanceToEdges(areas, x, y, mx, my) {
    let best = Infinity;
    for (const { rings } of areas)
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

// Metres per step in a grid cell of the given height and width in degrees,
// at the latitude of its middle.
function stepMetres(cellW, cellH, lat) {
    return { mx: cellW / STEPS * 111320 * Math.cos(lat * Math.PI / 180), my: cellH / STEPS * 110574 };
}

module.exports = {
    STEPS, NONE, KIND_ONE, entry, simplify, clipBox, area, insideRings, TreeWriter, lookupTree,
    distanceToEdges, stepMetres,
};
