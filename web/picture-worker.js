// The picture worker: decodes and converts the user's images away from the
// page's thread, so that a 16-million-pixel image never holds the page. Each
// message is a job {job, file, key, options}; the answers are {job, progress:
// [stage, fraction]}, then {job, result} or {job, error}. The page ends the
// worker when a newer choice comes.

import {cannotRead} from './own-pictures.js';
import {PictureWork} from './picture-work.js';

async function fetchBytes(name) {
  const response = await fetch(new URL(name, self.location.href));
  if (!response.ok) throw new Error(`${name}: ${response.status} ${response.statusText}`);
  return new Uint8Array(await response.arrayBuffer());
}

// The file read a window at a time, never whole. A file gone from the disk
// since it was chosen reads short here, not as an error.
function fileSource(file) {
  const reader = new FileReaderSync();
  return {
    size: file.size,
    read(offset, length) {
      let bytes;
      try {
        bytes = new Uint8Array(reader.readAsArrayBuffer(file.slice(offset, offset + length)));
      } catch (error) {
        throw cannotRead(file.name, error);
      }
      if (bytes.length !== Math.min(length, file.size - offset))
        throw cannotRead(file.name, new DOMException('it is no longer what was chosen', 'NotReadableError'));
      return bytes;
    },
  };
}

const work = new PictureWork(fetchBytes, fileSource);

// One job at a time, in the order they came.
let queue = Promise.resolve();
self.onmessage = ({data: {job, file, key, options}}) => {
  queue = queue.then(async () => {
    try {
      const result = await work.convert(file, key, options,
                                        (stage, fraction) => self.postMessage({job, progress: [stage, fraction]}));
      const {vga, pal, preview} = result.pair;
      self.postMessage({job, result}, [vga.buffer, pal.buffer, preview.buffer]);
    } catch (error) {
      self.postMessage({job, error: error.message || String(error)});
    }
  });
};
