// The program's side of the page: the runs of the program's module, the monitor's
// drawings on its canvas (by the GPU where there is one, else by the module's
// composer) and the keys the page gives it. It lives in a worker of its own where
// the browser lets a worker draw on the page's canvas (program-worker.js), else
// on the page's thread; either way the page talks to it by messages
// (program-link.js) and it answers through `post`, so that the two ways are one.

import {CanvasDrawer, composeDrawing, drawingBytes} from './composer.js';
import {GpuDrawer} from './gpu-monitor.js';
import {cString} from './module-interface.js';
import {Run} from './run.js';

// The BIOS cursor blinks every 16 of the VGA's 70 refreshes a second, as in the window.
const CURSOR_BLINK_MS = 16 * 1000 / 70;
// A key on the screen stays down at least this long, and at least until the
// program has finished two frames with it down, so that no tap is too short for
// the program to see: two frames at its pace of about 35 a second...
const SHORTEST_TAP_MS = 2 * 1000 / 35;
// ...but a frozen or halted program does not keep it down for ever.
const LONGEST_TAP_WAIT_MS = 1000;

const nextFrame = typeof requestAnimationFrame === 'function' ? callback => requestAnimationFrame(callback)
                                                              : callback => setTimeout(() => callback(performance.now()), 16);

export class Station {
  // `canvas` is the monitor's (the page's own, or its OffscreenCanvas); `gpu`
  // 'off' keeps to the composer, 'software' takes a software renderer too, else
  // the GPU draws where there is a real one.
  constructor(canvas, post, {gpu = 'on'} = {}) {
    this.post = post;
    this.drawer = (gpu !== 'off' && GpuDrawer.on(canvas, {software: gpu === 'software'})) ||
                  new CanvasDrawer(canvas);
    // The GPU a software renderer: worth remembering, as finding out takes long.
    this.softwareGpu = gpu !== 'off' && GpuDrawer.refused === 'software';
    this.module = null;
    this.run = null;
    this.runId = 0;
    this.layout = null;  // {width, height} the picture is composed at
    this.hidden = false;
    this.taps = new Map();  // key -> {frames, since, timer, up}
    this.keysTold = false;
    this.drawRequested = false;
    this.blinkTimer = null;
    this.drawings = 0;  // pictures put on the canvas
    this.busy = 0;      // ms spent composing and drawing them, for the page's figures
    this.watchers = [];  // the page's test waiting for the canvas to change
    // The page's own timing, in ms: a key from its event on the page to the
    // keyboard's port, a frame from the program's end of it to its picture drawn.
    this.timings = {keys: [], frames: []};
    this.frameSeenAt = null;
    this.forget();
  }

  forget() {
    this.shown = {width: 0, height: 0};
    this.lastCursor = null;
    this.shownGeneration = -1;
    this.shownFrames = -1;
  }

  handle(message) {
    switch (message.type) {
      case 'module': this.module = message.module; break;
      case 'start': this.start(message.runId, message.files, message.args); break;
      case 'layout':
        this.layout = {width: message.width, height: message.height};
        this.requestDraw();
        break;
      case 'key':
        this.key(message.key, message.down);
        this.timed('keys', message.at);
        break;
      case 'tap':
        this.tap(message.key);
        this.timed('keys', message.at);
        break;
      case 'tap-up': this.tapUp(message.key); break;
      case 'hidden':
        this.hidden = message.hidden;
        if (this.run !== null) this.run.setHidden(this.hidden);
        break;
      case 'freeze-after':
        if (this.run !== null && this.run.exports) this.run.exports.vistador_freeze_after(message.frame);
        break;
      case 'unfreeze':
        if (this.run !== null && this.run.waiting && this.run.waiting.kind === 'freeze') this.run.resume();
        break;
      case 'ask': this.answer(message); break;
    }
  }

  // ---- Runs ---------------------------------------------------------------------

  start(runId, files, args) {
    if (this.run !== null) this.run.abandon();
    this.clearTaps();
    this.runId = runId;
    this.introTold = false;
    const station = this;
    const run = this.run = new Run(this.module, new Map(files), args, {
      onEnd(ended) {
        if (ended === station.run) station.post({type: 'end', runId, status: ended.status, state: station.state()});
      },
      onOutput(writer) {
        if (writer === station.run) station.post({type: 'output', runId, text: writer.output});
      },
      onChange(changed) {
        station.changed(changed);
      },
      onFault(error) {
        if (run === station.run) station.post({type: 'fault', runId, message: error.message});
      },
    });
    run.setHidden(this.hidden);
    this.forget();
    this.requestDraw();
    run.start().then(() => {
      if (run !== this.run || !run.exports) return;
      if (!this.keysTold) {
        this.keysTold = true;
        const codes = [];
        for (let key = 0, count = run.exports.vistador_key_count(); key < count; key++)
          codes.push(cString(run.memory(), run.exports.vistador_key_code(key)));
        this.post({type: 'keys', codes});
      }
      this.post({type: 'started', runId, state: this.state()});
    }, error => this.post({type: 'fault', runId, message: error.message}));
  }

  // What the page shows of the run and what its tests look at.
  state() {
    const run = this.run, ready = run !== null && !!run.exports;
    return {
      runId: this.runId,
      ended: run !== null && run.ended,
      status: run !== null ? run.status : null,
      waitingFor: run !== null && run.waiting ? run.waiting.kind : null,
      resumes: run !== null ? run.resumes : 0,
      framesDrawn: ready ? run.exports.vistador_frames_drawn() : 0,
      videoMode: ready ? run.exports.vistador_video_mode() : -1,
      drawings: this.drawings,
      busy: this.busy + (run !== null ? run.busy : 0),
      drawer: this.drawer.kind,
      canvas: {width: this.drawer.canvas.width, height: this.drawer.canvas.height},
    };
  }

  // A time from `at` (ms on the clock pages and workers share) to now.
  timed(kind, at) {
    if (typeof at !== 'number') return;
    const list = this.timings[kind];
    list.push(performance.timeOrigin + performance.now() - at);
    if (list.length > 1000) list.shift();
  }

  // ---- Keys -----------------------------------------------------------------------

  key(key, down) {
    const tap = this.taps.get(key);
    if (tap) {
      clearTimeout(tap.timer);
      this.taps.delete(key);
    }
    if (this.run !== null) this.run.key(key, down);
  }

  // A key of the screen (the key bar, a tap on the monitor) went down; it comes
  // up at tap-up, once the program has had the time to see it.
  tap(key) {
    const run = this.run;
    if (run === null || !run.exports) return;
    if (this.taps.has(key)) this.key(key, false);
    this.taps.set(key, {run, frames: run.exports.vistador_frames_drawn(), since: performance.now(), timer: null});
    run.key(key, true);
  }

  tapUp(key) {
    const tap = this.taps.get(key);
    if (!tap) return;
    const run = this.run;
    const waited = performance.now() - tap.since;
    const seen = run !== tap.run || run.ended ||
        (waited >= SHORTEST_TAP_MS &&
         (run.exports.vistador_frames_drawn() >= tap.frames + 2 || run.waiting?.kind === 'halt')) ||
        waited >= LONGEST_TAP_WAIT_MS;
    if (seen) {
      this.taps.delete(key);
      if (run === tap.run) run.key(key, false);
    } else {
      clearTimeout(tap.timer);
      tap.timer = setTimeout(() => this.tapUp(key), SHORTEST_TAP_MS / 2);
    }
  }

  clearTaps() {
    for (const tap of this.taps.values()) clearTimeout(tap.timer);
    this.taps.clear();
  }

  // ---- The monitor ------------------------------------------------------------------

  // Drawn once the program has changed what the monitor shows: in the zoom, as
  // soon as it finished a frame (the rest of what runs between two frames shows
  // in the next one's picture; the program draws fewer frames a second than a
  // screen shows); anything else on the next animation frame. While it waits for
  // a key, only when the cursor blinks, so that an idle page is idle.
  changed(run) {
    if (run !== this.run || !run.exports) return;
    const frames = run.exports.vistador_frames_drawn();
    const zoom = run.exports.vistador_video_mode() === run.interface.zoomMode;
    if (frames !== this.shownFrames && this.frameSeenAt === null)
      this.frameSeenAt = performance.timeOrigin + performance.now();
    if (zoom && frames > 0 && frames !== this.shownFrames && !run.ended && !this.drawRequested)
      this.draw(performance.now());
    else if (run.ended || frames === 0 || frames !== this.shownFrames || !zoom)
      this.requestDraw();
  }

  requestDraw() {
    if (this.drawRequested) return;
    this.drawRequested = true;
    nextFrame(time => this.draw(time));
  }

  draw(time) {
    this.drawRequested = false;
    const run = this.run, layout = this.layout;
    if (run === null || !run.exports || layout === null) return;
    const idle = run.ended || (run.waiting !== null && run.waiting.kind !== 'pause');
    clearTimeout(this.blinkTimer);
    if (idle) this.blinkTimer = setTimeout(() => this.requestDraw(), CURSOR_BLINK_MS - time % CURSOR_BLINK_MS + 1);
    const resized = layout.width !== this.shown.width || layout.height !== this.shown.height;
    const cursorShown = Math.floor(time / CURSOR_BLINK_MS) % 2 === 0;
    // Nothing ran and the cursor did not blink: the picture is the one on show.
    if (!resized && cursorShown === this.lastCursor && run.generation === this.shownGeneration) return;
    const frames = run.exports.vistador_frames_drawn();
    if (!resized && !run.ended && frames > 0 && frames === this.shownFrames &&
        run.exports.vistador_video_mode() === run.interface.zoomMode)
      return;
    this.shown = layout;
    this.lastCursor = cursorShown;
    this.shownGeneration = run.generation;
    this.shownFrames = frames;
    const began = performance.now();
    const drew = this.drawer.draw(run, layout, cursorShown, resized);
    this.busy += performance.now() - began;
    if (!drew) return;
    this.drawings++;
    if (this.frameSeenAt !== null) {
      this.timed('frames', this.frameSeenAt);
      this.frameSeenAt = null;
    }
    if (!this.introTold && run.exports.vistador_intro_written()) {
      this.introTold = true;
      this.post({type: 'intro', runId: this.runId});
    }
    this.watchers = this.watchers.filter(watch => !watch(this.drawer.read()));
  }

  // ---- What the page's tests ask ------------------------------------------------------

  answer({id, what, args = []}) {
    let value;
    try {
      value = this.asked(what, ...args);
    } catch (error) {
      value = {error: `${error.name}: ${error.message}`};
    }
    Promise.resolve(value).then(answer => this.post({type: 'answer', id, value: answer}));
  }

  asked(what, ...args) {
    switch (what) {
      case 'state': return this.state();
      // After the drawings this animation frame brings: the state they leave.
      case 'next-frame': return new Promise(done => nextFrame(() => done(this.state())));
      case 'canvas': return this.drawer.read();
      case 'timings': {
        const timings = this.timings;
        this.timings = {keys: [], frames: []};
        return timings;
      }
      // The scan bytes the program took at port 60h since its run began.
      case 'keyboard-bytes': {
        const exports = this.run !== null && this.run.exports;
        if (!exports) return [];
        const count = exports.vistador_keyboard_byte_count();
        return Array.from({length: count}, (_, i) => exports.vistador_keyboard_byte(i));
      }
      case 'drawing': return this.drawingAt(...args);
      case 'canvas-change': return this.canvasChange(...args);
      case 'against-composer': return this.againstComposer(...args);
    }
    throw new Error(`nothing to answer to ${what}`);
  }

  // A drawing at `width` x `height` as the module's composer answers it, and
  // whether the pixels it points at are all opaque, as the composer writes them.
  drawingAt(width, height) {
    const run = this.run;
    const drawing = composeDrawing(run, width, height, false);
    run.exports.vistador_monitor_forget();  // the monitor's next drawing is whole
    this.forget();
    this.requestDraw();
    let pixels;
    try {
      const bytes = drawingBytes(run, drawing);
      const opaque = bytes.length > 0 && bytes.every((byte, i) => i % 4 !== 3 || byte === 255);
      pixels = opaque ? 'opaque' : 'not all opaque';
    } catch (error) {
      pixels = `not in the module's memory (${error.name})`;
    }
    return {...drawing, pixels};
  }

  // The rows of the canvas that change first, looked at on every drawing for up
  // to `milliseconds`: [canvas height, rows].
  canvasChange(milliseconds) {
    const first = this.drawer.read(), until = performance.now() + milliseconds;
    return new Promise(done => {
      const timer = setTimeout(() => done([first.height, []]), milliseconds);
      this.watchers.push(later => {
        const rowBytes = first.width * 4, rows = [];
        if (later.width !== first.width || later.height !== first.height) return false;
        for (let y = 0; y < first.height; y++)
          for (let i = y * rowBytes; i < (y + 1) * rowBytes; i++)
            if (later.pixels[i] !== first.pixels[i]) {
              rows.push(y);
              break;
            }
        if (rows.length === 0 && performance.now() < until) return false;
        clearTimeout(timer);
        done([first.height, rows]);
        return true;
      });
    });
  }

  // The GPU's picture of the adapter's output as it is now against the module's
  // composer's at each size [width, height]: the bytes that differ at each (null
  // where the browser gives no WebGL2 at all). Drawn on a canvas of its own,
  // with a software renderer where that is what there is.
  againstComposer(sizes) {
    const run = this.run, check = GpuDrawer.on(new OffscreenCanvas(1, 1), {software: true});
    if (check === null) return null;
    const differing = [];
    for (const [width, height] of sizes) {
      run.exports.vistador_monitor_forget();
      check.draw(run, {width, height}, false, true);
      const drawn = check.read().pixels;
      run.exports.vistador_monitor_forget();
      const composed = drawingBytes(run, composeDrawing(run, width, height, false));
      let count = 0;
      for (let i = 0; i < composed.length; i++)
        if (composed[i] !== drawn[i]) count++;
      differing.push(count);
    }
    run.exports.vistador_monitor_forget();
    this.forget();
    this.requestDraw();
    return differing;
  }
}
