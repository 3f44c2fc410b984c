// Names the page hands on, cut or read where they end: a dropped pair's base
// name cut to what the program takes (251 bytes, room left for ".vga") on a
// whole character, and a key's name read from the module's memory with no NUL
// after it (the memory's last bytes), its last byte kept.
//
//   node page_names_test.mjs SITE_DIR

import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';

const site = process.argv[2];
// Modules with no imports of their own, taken as they are.
const load = name =>
    import('data:text/javascript,' + encodeURIComponent(fs.readFileSync(path.join(site, name), 'utf8')));
const {programBase} = await load('pair.js');
const {cString} = await load('module-interface.js');

const bytes = text => new TextEncoder().encode(text).length;
const cases = [
  ['a name the program takes whole', 'a'.repeat(251), 'a'.repeat(251)],
  ['one byte too long', 'a'.repeat(252), 'a'.repeat(251)],
  ['two-byte characters across the cut', 'é'.repeat(130), 'é'.repeat(125)],
  ['a four-byte character across the cut', 'a'.repeat(249) + '😀', 'a'.repeat(249)],
  ['a three-byte character ending at the cut', 'a'.repeat(248) + '€' + 'b', 'a'.repeat(248) + '€'],
];
for (const [what, name, expected] of cases) {
  const cut = programBase(name);
  assert.equal(cut, expected, what);
  assert.ok(bytes(cut) <= 251, what);
}

const memory = new WebAssembly.Memory({initial: 1});
const all = new Uint8Array(memory.buffer);
all.set(new TextEncoder().encode('KeyA'), all.length - 4);
all.set(new TextEncoder().encode('Space\0Escape'), 100);
assert.equal(cString(memory, all.length - 4), 'KeyA', 'a name at the memory\'s end, no NUL after it');
assert.equal(cString(memory, 100), 'Space', 'a name its NUL ends');
console.log(`${cases.length + 2} names as the program takes them`);
