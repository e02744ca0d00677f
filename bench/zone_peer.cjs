// The zone lookups of geo-tz, the package whose boundaries the program's
// zone file is made from, over the positions of a file: one "lat lon" a
// line. Prints the first lookup's time (the package loads its index then)
// and the time of all the others, in milliseconds, and how many positions
// got a zone.
//
//   node zone_peer.cjs GEO_TZ_DIR POSITIONS
'use strict';
const fs = require('fs');
const path = require('path');
const points = fs
  .readFileSync(process.argv[3], 'utf8')
  .split('\n')
  .filter((line) => line.length > 0)
  .map((line) => line.split(' ').map(Number));
// Loading the package reads its index: the first lookup's part, as opening
// the zone file is the program's.
const start = process.hrtime.bigint();
const { find } = require(path.resolve(process.argv[2]));
let found = find(points[0][0], points[0][1]).length > 0 ? 1 : 0;
const first = process.hrtime.bigint();
for (let i = 1; i < points.length; ++i) if (find(points[i][0], points[i][1]).length > 0) ++found;
const end = process.hrtime.bigint();
console.log(`${Number(first - start) / 1e6} ${Number(end - first) / 1e6} ${found}`);
