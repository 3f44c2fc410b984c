// The picture's size in pixels for a monitor's box, as the page composes it
// (web/monitor.js): always a whole number of device pixels at exactly 4:3,
// the width the box takes to within the 4 px that a height in whole pixels
// needs, and a whole multiple of 640 x 480 where that is the choice.
//
//   node page_layout_test.mjs SITE_DIR

import assert from 'node:assert/strict';

import {siteModule} from './site_modules.mjs';

const {pictureLayout} = await siteModule(process.argv[2], 'monitor.js');

// [what, box width, box height (CSS pixels), device pixels a CSS pixel, choice,
//  the picture's width x height in device pixels, sharp]
const cases = [
  ['a box as wide as 4:3 takes, 0 mod 4', 1000, 800, 1, 'fit', [1000, 750], false],
  ['a box 2 mod 4 wide', 1002, 800, 1, 'fit', [1000, 750], false],
  ['a box 3 mod 4 wide', 1003, 800, 1, 'fit', [1000, 750], false],
  ['a box taller than wide', 390, 844, 3, 'fit', [1168, 876], false],
  ['a box held by its height', 1600, 615, 1, 'fit', [820, 615], false],
  // 720 x 1.15 is 827.9999999999999 and 660 x 1.4 923.9999999999999 in floating
  // point: each is 828 and 924 device pixels.
  ['a box times the ratio a hair under a whole number', 720, 800, 1.15, 'fit', [828, 621], false],
  ['a box times the ratio a hair under, again', 660, 800, 1.4, 'fit', [924, 693], false],
  ['nine tenths of the box at a whole multiple', 1400, 1050, 1, 'fit', [1280, 960], true],
  ['under nine tenths: filled', 1500, 1125, 1, 'fit', [1500, 1125], false],
  ['under nine tenths but sharp chosen', 1500, 1125, 1, 'sharp', [1280, 960], true],
  ['no whole multiple fits', 600, 450, 1, 'sharp', [600, 450], false],
  ['a box of almost nothing', 2, 1, 1, 'fit', [4, 3], false],
];
for (const [what, width, height, ratio, choice, [pictureWidth, pictureHeight], sharp] of cases) {
  const layout = pictureLayout(width, height, ratio, choice);
  assert.deepEqual([layout.width, layout.height, layout.sharp], [pictureWidth, pictureHeight, sharp], what);
  assert.ok(Math.abs(layout.cssWidth * ratio - pictureWidth) < 1e-6, `${what}: shown at the size composed`);
}
console.log(`${cases.length} boxes, each picture a whole number of pixels at 4:3`);
