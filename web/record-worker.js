// The recording's worker: one run of the recorder's module (vistador-record.wasm)
// on the page's files, flat out, each frame of the zoom into a GIF as the
// recorder makes it, all in the one call of vistador_record; or each frame of
// the recorder's clip into the browser's encoder (clip-settings.js), the call
// waiting for it. It tells the page of each frame saved and gives it the file at
// the end. Stopping it is the worker's end (terminate): nothing of it is left.

import {CLIP} from './clip-settings.js';
import {WasiFiles} from './wasi-files.js';
import {webmFile} from './webm-file.js';

const PROGRESS_MS = 50;

class ProgramLeft {
  constructor(status) {
    this.status = status;
  }
}

self.addEventListener('message', async event => {
  try {
    await record(event.data);
  } catch (error) {
    self.postMessage({type: 'failed', message: error.message});
  }
});

// `kind` 'gif' (at `scale`) or 'clip' (encoded with `config`), frames 1 to `frames`.
async function record({kind, module, files, args, frames, scale, config}) {
  let exports = null;
  const leave = status => {
    throw new ProgramLeft(status);
  };
  const wasi = new WasiFiles(new Map(files), () => exports.memory, {output() {}, exit: leave});
  // A word of progress every PROGRESS_MS at most: the page's bar needs no more.
  let told = -Infinity;
  const progress = saved => {
    if (performance.now() - told < PROGRESS_MS && saved < frames) return;
    told = performance.now();
    self.postMessage({type: 'progress', saved, frames});
  };
  const clip = kind === 'clip' ? new ClipEncoder(config, () => exports.memory, progress) : null;
  const page = {
    leave,
    progress,
    clip_frame: clip !== null ? new WebAssembly.Suspending((...frame) => clip.add(...frame)) : () => {
      throw new Error('no clip asked');
    },
  };
  const instance = await WebAssembly.instantiate(module, {wasi_snapshot_preview1: wasi.imports(), page});
  exports = instance.exports;
  exports._initialize();
  const encoder = new TextEncoder();
  const text = args.map(argument => encoder.encode(argument + '\0'));
  const length = text.reduce((sum, bytes) => sum + bytes.length, 0);
  let at = exports.vistador_record_text(length);
  for (const bytes of text) {
    new Uint8Array(exports.memory.buffer, at, bytes.length).set(bytes);
    at += bytes.length;
  }
  let status = null;
  try {
    if (clip !== null) await WebAssembly.promising(exports.vistador_record_clip)(args.length, frames);
    else exports.vistador_record(args.length, frames, scale);
  } catch (error) {
    if (!(error instanceof ProgramLeft)) throw error;
    status = error.status;
  }
  const ended = {type: 'done', status, zoomStarted: exports.vistador_record_zoom_started() === 1,
                 gaveUp: exports.vistador_record_gave_up() === 1};
  if (clip !== null) {
    // The bytes made here, not on the page's thread: a Blob goes to the page as it is.
    const file = await clip.finish();
    self.postMessage({...ended, saved: clip.frames.length, file: new Blob([file], {type: 'video/webm'})});
    return;
  }
  const bytes = exports.vistador_record_gif_bytes();
  const gif = new Blob([new Uint8Array(exports.memory.buffer, exports.vistador_record_gif(), bytes)],
                       {type: 'image/gif'});
  self.postMessage({...ended, saved: exports.vistador_record_frames(), file: gif});
}

// The clip's frames into the browser's encoder as the module hands them over,
// the module held while the encoder has more than a few to do.
class ClipEncoder {
  constructor(config, memory, progress) {
    this.memory = memory;
    this.progress = progress;
    this.frames = [];  // {bytes, milliseconds, key}
    this.failure = null;
    this.encoder = new VideoEncoder({
      output: chunk => {
        const bytes = new Uint8Array(chunk.byteLength);
        chunk.copyTo(bytes);
        this.frames.push({bytes, milliseconds: Math.round(chunk.timestamp / 1000), key: chunk.type === 'key'});
        this.progress(this.frames.length);
      },
      error: error => {
        this.failure = error;
      },
    });
    this.encoder.configure(config);
  }

  async add(planes, width, height, index) {
    if (this.failure !== null) throw this.failure;
    const frame = new VideoFrame(new Uint8Array(this.memory().buffer, planes, width * height * 3 / 2), {
      format: 'I420', codedWidth: width, codedHeight: height, colorSpace: CLIP.colorSpace,
      timestamp: Math.round(index * 1e6 / CLIP.framesPerSecond),
      duration: Math.round(1e6 / CLIP.framesPerSecond),
    });
    this.encoder.encode(frame, {keyFrame: index % CLIP.keyFrameEvery === 0});
    frame.close();
    while (this.encoder.encodeQueueSize > 2 && this.failure === null)
      await new Promise(done => this.encoder.addEventListener('dequeue', done, {once: true}));
  }

  async finish() {
    await this.encoder.flush();
    if (this.failure !== null) throw this.failure;
    this.encoder.close();
    return webmFile({codecId: 'V_VP9', width: CLIP.width, height: CLIP.height,
                     framesPerSecond: CLIP.framesPerSecond, frames: this.frames, colour: CLIP.colour});
  }
}
