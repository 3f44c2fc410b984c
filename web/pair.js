// A pair: the picture and its palette, the two files the program reads as
// BASE.vga and BASE.pal, as {name, vga, pal}; their sizes, their names, and the
// names the program can take on DOS.

export const PICTURE_BYTES = 4 + 128 * 128;  // 4 bytes the program never reads, then the pixels
export const PALETTE_BYTES = 256 * 3;
export const PAIR_BYTES = PICTURE_BYTES + PALETTE_BYTES;

// A base name on DOS: up to 8 letters, digits, '_' and '-'.
const DOS_LETTERS = 'A-Za-z0-9_-';
const DOS_LONGEST = 8;
const DOS_NAME = new RegExp(`^[${DOS_LETTERS}]{1,${DOS_LONGEST}}$`);
const NOT_DOS_LETTER = new RegExp(`[^${DOS_LETTERS}]`, 'g');
// The name of a pair whose own name DOS cannot take.
const UNNAMED = 'picture';

export function baseOf(name) {
  return name.replace(/\.[^.]*$/, '');
}

// The program takes a base name of up to 255 bytes, its file names with it: a
// dropped pair's longer name (a system with longer names than the PC's) is cut
// to the last whole character that leaves room for ".vga", so that the program
// opens the very files it was given.
const LONGEST_BASE_BYTES = 255 - '.vga'.length;

export function programBase(base) {
  const bytes = new TextEncoder().encode(base);
  if (bytes.length <= LONGEST_BASE_BYTES) return base;
  let end = LONGEST_BASE_BYTES;
  while (end > 0 && (bytes[end] & 0xc0) === 0x80) end--;  // not inside a character
  return new TextDecoder().decode(bytes.subarray(0, end));
}

export const isDosName = base => DOS_NAME.test(base);

// The name a file's pair takes: its base name made one DOS can take.
export function dosName(fileName) {
  return baseOf(fileName).replace(NOT_DOS_LETTER, '_').slice(0, DOS_LONGEST) || UNNAMED;
}

// The name a pair given by name alone (a link's) runs under.
export const nameOrUnnamed = name => (isDosName(name) ? name : UNNAMED);

export const isPicture = fileName => /\.vga$/i.test(fileName);
export const isPairFile = fileName => /\.(vga|pal)$/i.test(fileName);

// A file of a pair as the program opens it: `base`, then the given name's
// extension in lower case.
export const fileName = (base, given) => base + given.slice(baseOf(given).length).toLowerCase();

export const pictureName = base => `${base}.vga`;
export const paletteName = base => `${base}.pal`;

// The pair as the program's files.
export function filesOf(pair) {
  return new Map([[pictureName(pair.name), pair.vga], [paletteName(pair.name), pair.pal]]);
}
