// The recording's worker: one run of the recorder's module (vistador-record.wasm)
// on the page's files, flat out, each frame of the zoom into a GIF as the
// recorder makes it, all in the one call of vistador_record. It tells the page
// of each frame saved and gives it the GIF's bytes at the end. Stopping it is the
// worker's end (terminate): nothing of it is left.

import {WasiFiles} from './wasi-files.js';

const PROGRESS_MS = 50;

class ProgramLeft {
  constructor(status) {
    this.status = status;
  }
}

self.addEventListener('message', async event => {
  const {module, files, args, frames, scale} = event.data;
  try {
    await record(module, new Map(files), args, frames, scale);
  } catch (error) {
    self.postMessage({type: 'failed', message: error.message});
  }
});

async function record(module, files, args, frames, scale) {
  let exports = null;
  const leave = status => {
    throw new ProgramLeft(status);
  };
  const wasi = new WasiFiles(files, () => exports.memory, {output() {}, exit: leave});
  // A word of progress every PROGRESS_MS at most: the page's bar needs no more.
  let told = -Infinity;
  const page = {
    leave,
    progress(saved) {
      if (performance.now() - told < PROGRESS_MS && saved < frames) return;
      told = performance.now();
      self.postMessage({type: 'progress', saved, frames});
    },
  };
  const instance = await WebAssembly.instantiate(module, {wasi_snapshot_preview1: wasi.imports(), page});
  exports = instance.exports;
  exports._initialize();
  const encoder = new TextEncoder();
  const text = args.map(argument => encoder.encode(argument + '\0'));
  const length = text.reduce((sum, bytes) => sum + bytes.length, 0);
  const room = exports.vistador_record_text(length);
  let at = room;
  for (const bytes of text) {
    new Uint8Array(exports.memory.buffer, at, bytes.length).set(bytes);
    at += bytes.length;
  }
  let status = null;
  try {
    exports.vistador_record(args.length, frames, scale);
  } catch (error) {
    if (!(error instanceof ProgramLeft)) throw error;
    status = error.status;
  }
  const saved = exports.vistador_record_frames();
  const bytes = exports.vistador_record_gif_bytes();
  // The bytes copied here, not on the page's thread: a Blob goes to the page as it is.
  const gif = new Blob([new Uint8Array(exports.memory.buffer, exports.vistador_record_gif(), bytes)],
                       {type: 'image/gif'});
  self.postMessage({type: 'done', status, saved, gif, zoomStarted: exports.vistador_record_zoom_started() === 1,
                    gaveUp: exports.vistador_record_gave_up() === 1});
}
