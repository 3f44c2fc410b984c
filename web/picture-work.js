// One picture's work, in the picture worker or on the page's thread: the image
// chosen decoded (kept for a change of option) and converted to a pair with
// the converter's module.

import {Converter, decodePngFile, decodeWithBrowser, startsAsPng} from './own-pictures.js';

export class PictureWork {
  // `sourceOf(file)` gives the file as the PNG decoder reads it ({size,
  // read(offset, length)}), or a promise of it.
  constructor(fetchBytes, sourceOf) {
    this.converter = new Converter(fetchBytes);
    this.sourceOf = sourceOf;
    this.decoded = null;  // {key, image}: the image last decoded
  }

  // {image: {width, height}, pair: {vga, pal, preview, previewSide}} for the
  // file, the image `key` names decoded again only when it is not the last one;
  // `progress(stage, fraction)` as it goes.
  async convert(file, key, options, progress) {
    if (this.decoded === null || this.decoded.key !== key) {
      this.decoded = null;
      progress('decoding', 0);
      const image = await this.decode(file, progress);
      this.decoded = {key, image};
    }
    const {image} = this.decoded;
    progress('converting', 0);
    const pair = await this.converter.convert(image, options);
    return {image: {width: image.width, height: image.height}, pair};
  }

  async decode(file, progress) {
    const source = await this.sourceOf(file);
    if (startsAsPng(source.read(0, Math.min(8, source.size))))
      return decodePngFile(file.name, source, fraction => progress('decoding', fraction));
    return decodeWithBrowser(file);
  }
}
