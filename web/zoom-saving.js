// The page's end of a saving of the zoom: the recorder's module run in a worker
// of its own (record-worker.js) on the files of the run on show, frames 1 to 35
// a second times the length: a GIF at 320 x 240 times the scale, as
// `vistador-record BASE --from 1 --to N --gif FILE --scale K` makes it, or the
// recorder's clip encoded by the browser (clip-settings.js). Only one saving at
// a time; stopping ends its worker, and nothing of it stays.

// The zoom's pace on a PC of its time, the recorder's GIF's.
export const FRAMES_PER_SECOND = 35;

export class ZoomSaving {
  // `module()` gives the recorder's compiled module (a promise); `page` hears
  // of each frame saved (onProgress(saved, frames)), of the file (onDone({blob,
  // frames, status, milliseconds})) and of a saving that could not be made
  // (onFailed(message)).
  constructor(module, page) {
    this.module = module;
    this.page = page;
    this.worker = null;
    this.began = 0;
  }

  // Frames 1 to `seconds` x 35 of the zoom of the run `files` (name -> bytes)
  // with `args`: {kind: 'gif', scale} at scale 1 (320 x 240) or 2 (640 x 480),
  // or {kind: 'clip', config} with the encoder's config. A saving under way
  // stops first.
  async start(files, args, seconds, asked) {
    this.stop();
    const frames = Math.round(seconds * FRAMES_PER_SECOND);
    const worker = this.worker = new Worker(new URL('./record-worker.js', import.meta.url), {type: 'module'});
    this.began = performance.now();
    worker.addEventListener('message', event => {
      if (worker !== this.worker) return;
      const message = event.data;
      if (message.type === 'progress') {
        this.page.onProgress(message.saved, message.frames);
      } else if (message.type === 'done') {
        this.finish();
        const took = performance.now() - this.began;
        if (message.saved < frames)
          this.page.onFailed(message.zoomStarted ? `The zoom ended after ${message.saved} of ${frames} frames.`
                                                 : 'The program ended before its zoom.');
        else
          this.page.onDone({blob: message.file, frames: message.saved,
                            status: message.status, milliseconds: took});
      } else if (message.type === 'failed') {
        this.finish();
        this.page.onFailed(message.message);
      }
    });
    worker.addEventListener('error', event => {
      if (worker !== this.worker) return;
      this.finish();
      this.page.onFailed(event.message || 'the recording\u2019s worker failed');
    });
    let module;
    try {
      module = await this.module();
    } catch (error) {
      if (worker === this.worker) {
        this.finish();
        this.page.onFailed(`The page could not load the recorder: ${error.message}`);
      }
      return;
    }
    if (worker !== this.worker) return;  // stopped while the module loaded
    worker.postMessage({...asked, module, files: [...files], args, frames});
  }

  // The saving under way ends where it stands, its worker and all it made with it.
  stop() {
    if (this.worker === null) return false;
    this.finish();
    return true;
  }

  finish() {
    this.worker.terminate();
    this.worker = null;
  }
}
