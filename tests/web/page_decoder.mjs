// The page's own PNG decoder and converter, in Node: each PNG named on the
// command line decoded as the page decodes it (web/own-pictures.js) and
// converted with the converter's module as the page converts it, one line of
// JSON for each: {name, refused: the page's message} or {name, vga, pal} (the
// pair's files in base64).
//
//   node page_decoder.mjs MODULES_DIR vistador-convert.wasm FILE.png...

import fs from 'node:fs';
import path from 'node:path';
import {pathToFileURL} from 'node:url';

const [modules, converterModule, ...files] = process.argv.slice(2);
const {Converter, decodePngFile} = await import(pathToFileURL(path.join(modules, 'own-pictures.js')));
const {bytesSource} = await import(pathToFileURL(path.join(modules, 'png-pixels.js')));

const converter = new Converter(async () => new Uint8Array(fs.readFileSync(converterModule)));
const options = {fit: false, tile: false, dither: false};
for (const file of files) {
  const name = path.basename(file);
  let answer;
  try {
    const image = decodePngFile(name, bytesSource(new Uint8Array(fs.readFileSync(file))), () => {});
    const pair = await converter.convert(image, options);
    answer = {name, vga: Buffer.from(pair.vga).toString('base64'), pal: Buffer.from(pair.pal).toString('base64')};
  } catch (error) {
    answer = {name, refused: error.message};
  }
  process.stdout.write(JSON.stringify(answer) + '\n');
}
