// The PC's monitor on the page: how large the 640 x 480 picture is shown in the
// monitor's box, and its drawing on the canvas, at most once for each frame the
// program drew.

export const MONITOR_WIDTH = 640;
export const MONITOR_HEIGHT = 480;
// The BIOS cursor blinks every 16 of the VGA's 70 refreshes a second, as in the window.
const CURSOR_BLINK_MS = 16 * 1000 / 70;

// The picture for a box of `boxWidth` x `boxHeight` CSS pixels at `ratio` device
// pixels a CSS pixel, and the scaling chosen ('automatic', 'sharp', 'fill'):
// the size it is composed at (`width` x `height`) and shown at (CSS pixels).
// Sharp: 640 x 480 composed, shown at a whole multiple of it in device pixels by
// the browser's compositor (exact at a whole factor). Fill: the largest 4:3
// picture the box takes, composed at that size with nearest-neighbour pixels.
// Automatic is sharp unless the whole multiple would be under two thirds of fill.
export function pictureLayout(boxWidth, boxHeight, ratio, scaling) {
  const width = Math.floor(boxWidth * ratio + 0.01), height = Math.floor(boxHeight * ratio + 0.01);
  const whole = Math.floor(Math.min(width / MONITOR_WIDTH, height / MONITOR_HEIGHT));
  // A width that is a multiple of 4 gives a whole height at exactly 4:3.
  const fillWidth = Math.max(4, Math.min(width, Math.floor(height * 4 / 3)) & ~3);
  const sharp = whole >= 1 &&
      (scaling === 'sharp' || (scaling !== 'fill' && 3 * MONITOR_WIDTH * whole >= 2 * fillWidth));
  const shown = sharp ? {width: MONITOR_WIDTH * whole, height: MONITOR_HEIGHT * whole}
                      : {width: fillWidth, height: fillWidth * 3 / 4};
  return {
    sharp,
    width: sharp ? MONITOR_WIDTH : shown.width,
    height: sharp ? MONITOR_HEIGHT : shown.height,
    cssWidth: shown.width / ratio,
    cssHeight: shown.height / ratio,
  };
}

export class Monitor {
  constructor(canvas, box, scaling) {
    this.canvas = canvas;
    this.box = box;
    this.context = canvas.getContext('2d', {alpha: false, desynchronized: true});
    this.scaling = scaling;  // () => 'automatic' | 'sharp' | 'fill'
    this.run = null;
    this.drawRequested = false;
    this.blinkTimer = null;
    this.drawings = 0;  // pictures put on the canvas
    this.busy = 0;      // ms spent composing and putting them there, for the page's figures
    this.onDrawn = () => {};
    this.forget();
  }

  // A new run: nothing of the last one's picture is on show.
  show(run) {
    this.run = run;
    this.forget();
    this.requestDraw();
  }

  forget() {
    this.shown = {width: 0, height: 0, cssWidth: 0, cssHeight: 0};
    this.placed = false;
    this.lastCursor = null;
    this.shownGeneration = -1;
    this.shownFrames = -1;
  }

  // The box moved or changed its size: the picture is placed again.
  moved() {
    this.placed = false;
    this.requestDraw();
  }

  // Centred in the box, on whole device pixels: a picture between two device
  // pixels would be resampled by the browser.
  place(layout) {
    const ratio = window.devicePixelRatio || 1;
    const box = this.box.getBoundingClientRect();
    const snap = value => Math.round(value * ratio) / ratio;
    this.canvas.style.left = `${snap(box.left + (box.width - layout.cssWidth) / 2) - box.left}px`;
    this.canvas.style.top = `${snap(box.top + (box.height - layout.cssHeight) / 2) - box.top}px`;
    this.placed = true;
  }

  layout() {
    return pictureLayout(this.box.clientWidth, this.box.clientHeight, window.devicePixelRatio || 1,
                         this.scaling());
  }

  // Drawn on the browser's next animation frame once the program has changed
  // what the monitor shows: in the zoom, once it finished a frame (the rest of
  // what runs between two frames shows in the next one's picture). While it
  // waits for a key, only when the cursor blinks, so that an idle page is idle.
  changed(run) {
    if (run !== this.run) return;
    const frames = run.exports.vistador_frames_drawn();
    if (run.ended || frames === 0 || frames !== this.shownFrames ||
        run.exports.vistador_video_mode() !== run.interface.zoomMode)
      this.requestDraw();
  }

  requestDraw() {
    if (this.drawRequested) return;
    this.drawRequested = true;
    requestAnimationFrame(time => this.draw(time));
  }

  draw(time) {
    this.drawRequested = false;
    const run = this.run;
    if (run === null || !run.exports) return;
    const idle = run.ended || (run.waiting !== null && run.waiting.kind !== 'pause');
    clearTimeout(this.blinkTimer);
    if (idle) this.blinkTimer = setTimeout(() => this.requestDraw(), CURSOR_BLINK_MS - time % CURSOR_BLINK_MS + 1);
    const layout = this.layout();
    if (layout.cssWidth !== this.shown.cssWidth || layout.cssHeight !== this.shown.cssHeight) {
      this.canvas.style.width = `${layout.cssWidth}px`;
      this.canvas.style.height = `${layout.cssHeight}px`;
      this.placed = false;
    }
    if (!this.placed) this.place(layout);
    const resized = layout.width !== this.shown.width || layout.height !== this.shown.height;
    this.shown = layout;
    const cursorShown = Math.floor(time / CURSOR_BLINK_MS) % 2 === 0;
    // Nothing ran and the cursor did not blink: the picture is the one on show.
    if (!resized && cursorShown === this.lastCursor && run.generation === this.shownGeneration) return;
    const frames = run.exports.vistador_frames_drawn();
    if (!resized && !run.ended && frames > 0 && frames === this.shownFrames &&
        run.exports.vistador_video_mode() === run.interface.zoomMode)
      return;
    this.lastCursor = cursorShown;
    this.shownGeneration = run.generation;
    this.shownFrames = frames;
    this.compose(run, layout, cursorShown, resized);
  }

  // One call composes the changed rows; its answer says where they are, and one
  // putImageData takes them all.
  compose(run, layout, cursorShown, resized) {
    const began = performance.now();
    this.put(run, layout, cursorShown, resized);
    this.busy += performance.now() - began;
  }

  put(run, layout, cursorShown, resized) {
    const answer = run.exports.vistador_monitor(layout.width, layout.height, cursorShown ? 1 : 0);
    const drawing = readDrawing(run, answer);
    const {width, height} = drawing;
    if (resized) {
      this.canvas.width = width;
      this.canvas.height = height;
    }
    if (drawing.runs.length === 0) return;
    const first = drawing.runs[0].first, last = drawing.runs.at(-1).first + drawing.runs.at(-1).count;
    const bytes = new Uint8ClampedArray(run.memory().buffer, drawing.pixels, width * height * 4);
    this.context.putImageData(new ImageData(bytes, width, height), 0, 0, 0, first, width, last - first);
    this.drawings++;
    this.onDrawn(run);
  }
}

// What vistador_monitor answered, read where the module's interface says each
// field is: {pixels, width, height, runs: [{first, count}]}, the runs of rows
// that changed top to bottom.
export function readDrawing(run, at) {
  const fields = run.interface.drawing;
  const view = new DataView(run.memory().buffer, at, fields.bytes);
  const word = (offset, index = 0) => view.getInt32(offset + index * Int32Array.BYTES_PER_ELEMENT, true);
  const count = word(fields.runs);
  if (count < 0 || count > fields.runsMost)
    throw new Error(`A drawing of ${count} runs of rows, its lists ${fields.runsMost} long.`);
  const runs = [];
  for (let i = 0; i < count; i++) runs.push({first: word(fields.firstRow, i), count: word(fields.rowCount, i)});
  return {pixels: view.getUint32(fields.pixels, true), width: word(fields.width), height: word(fields.height),
          runs};
}
