// The user's own files: which of those chosen or dropped the page takes (one
// pair, or one image), an image's pixels, and the converter's module that makes
// a pair of them (vistador-convert's own work after decoding). The decoding and
// converting run in the picture worker (picture-worker.js), or on the page's
// thread where the browser gives it none.

import {moduleInterface} from './module-interface.js';
import {baseOf, isPairFile, isPicture, PALETTE_BYTES, PICTURE_BYTES} from './pair.js';
import {decodePng, isPng, PngError} from './png-pixels.js';

const LARGEST_IMAGE_PIXELS = 16e6;
const LARGEST_IMAGE_SIDE = 16384;
export const LARGEST_FILE_BYTES = 64 << 20;

// What the page does with these files: {pair: [files] | null, image: file |
// null, ignored: [names]}. A pair is a .vga and its .pal, by the base name of
// the picture (or of the palette when it came alone); else the first image.
export function sortFiles(files) {
  const pairFiles = files.filter(file => isPairFile(file.name));
  if (pairFiles.length > 0) {
    const picture = pairFiles.find(file => isPicture(file.name)) || pairFiles[0];
    const base = baseOf(picture.name);
    const pair = [], ignored = [];
    for (const file of files) {
      const partner = pairFiles.includes(file) && baseOf(file.name) === base &&
                      !pair.some(taken => taken.name.toLowerCase() === file.name.toLowerCase());
      (partner ? pair : ignored).push(file);
    }
    return {pair, image: null, ignored: ignored.map(file => file.name)};
  }
  return {pair: null, image: files[0] || null, ignored: files.slice(1).map(file => file.name)};
}

// The message for a file over the page's size, in decimal megabytes as every
// size the project gives; null for one within it.
export function tooLargeFile(file) {
  if (file.size <= LARGEST_FILE_BYTES) return null;
  return `${file.name} is too large (${(file.size / 1e6).toFixed(1)} MB); the page takes files up to ` +
         `${(LARGEST_FILE_BYTES / 1e6).toFixed(1)} MB.`;
}

function checkSize(name, width, height) {
  if (width * height > LARGEST_IMAGE_PIXELS || width > LARGEST_IMAGE_SIDE || height > LARGEST_IMAGE_SIDE)
    throw new Error(`${name} is too large (${width} × ${height}); the page takes images up to ` +
                    `${LARGEST_IMAGE_PIXELS / 1e6} million pixels.`);
}

function unreadable(name) {
  return new Error(`${name} is not an image the browser can read: not an image, a damaged one, ` +
                   'or one too large to decode.');
}

export function cannotRead(name, error) {
  return new Error(`${name} could not be read (${error.name}): a folder, or a file the browser may not open.`);
}

// A PNG's pixels, {width, height, data} in straight RGBA, from `source`
// ({size, read(offset, length)}), refused with the command line's words where
// it refuses the file.
export function decodePngFile(name, source, progress) {
  try {
    return decodePng(source, (width, height) => checkSize(name, width, height), progress);
  } catch (error) {
    if (!(error instanceof PngError)) throw error;
    if (error.bound) throw new Error(`The page refuses ${name}: ${error.message}.`);
    throw new Error(`${name}: a damaged or cut-short PNG image (${error.message}).`);
  }
}

export const startsAsPng = isPng;

// Any other image's pixels, through the browser's decoder without colour
// management (its pixels opaque, or premultiplied where they are not).
export async function decodeWithBrowser(file) {
  let bitmap;
  try {
    bitmap = await createImageBitmap(file, {colorSpaceConversion: 'none'});
  } catch (error) {
    throw unreadable(file.name);
  }
  try {
    checkSize(file.name, bitmap.width, bitmap.height);
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const context = canvas.getContext('2d', {willReadFrequently: true});
    context.drawImage(bitmap, 0, 0);
    return context.getImageData(0, 0, bitmap.width, bitmap.height);
  } finally {
    bitmap.close();
  }
}

// The converter's module, compiled the first time an image comes; a fresh
// instance for each image.
export class Converter {
  constructor(fetchBytes) {
    this.fetchBytes = fetchBytes;
    this.module = null;
  }

  // {vga, pal, preview, previewSide}: the two files' bytes and the preview's RGB
  // pixels, previewSide a side; `options` are the boxes {fit, tile, dither}.
  async convert(image, options) {
    if (this.module === null) this.module = await WebAssembly.compile(await this.fetchBytes('vistador-convert.wasm'));
    let exports;
    try {
      exports = (await WebAssembly.instantiate(this.module, {})).exports;
      exports._initialize();
    } catch (error) {
      throw new Error(`The converter could not start: ${error.message}`);
    }
    const known = moduleInterface(this.module, exports, 'vistador_convert_interface');
    if (known.pictureBytes !== PICTURE_BYTES || known.paletteBytes !== PALETTE_BYTES)
      throw new Error('The converter makes other files than the program reads.');
    const flags = Object.entries(options).reduce((sum, [name, on]) => (on ? sum | known[name] : sum), 0);
    const tooLarge = () => new Error(`This image is too large for the converter (${image.width} × ${image.height}).`);
    const sizes = [image.data.length, PICTURE_BYTES, PALETTE_BYTES, known.previewBytes];
    const [pixels, picture, palette, preview] = sizes.map(size => exports.malloc(size));
    if ([pixels, picture, palette, preview].includes(0)) throw tooLarge();
    new Uint8Array(exports.memory.buffer, pixels, image.data.length).set(image.data);
    let result;
    try {
      result = exports.vistador_convert_pixels(pixels, image.width, image.height, flags, picture, palette, preview);
    } catch (error) {
      throw new Error(`The converter failed on this image (${error.message}).`);
    }
    if (result === known.tooLarge) throw tooLarge();
    if (result === known.badArguments) throw new Error('The converter refused this image.');
    const bytes = (at, size) => new Uint8Array(exports.memory.buffer, at, size).slice();
    return {vga: bytes(picture, PICTURE_BYTES), pal: bytes(palette, PALETTE_BYTES),
            preview: bytes(preview, known.previewBytes), previewSide: known.previewSide};
  }
}
