// The monitor's picture composed in code, by the module's own composer (the
// window's screen tracker): the rows that changed since the last drawing, put on
// a 2D canvas (the page's, or the program's worker's OffscreenCanvas) in one go.
// The reference the GPU's drawing is checked against, and where there is no GPU.

export class CanvasDrawer {
  constructor(canvas) {
    this.canvas = canvas;
    this.context = canvas.getContext('2d', {alpha: false, desynchronized: true});
  }

  get kind() {
    return '2d';
  }

  // Draws what changed on a canvas of `layout`'s size; false when nothing did.
  draw(run, layout, cursorShown, resized) {
    const drawing = composeDrawing(run, layout.width, layout.height, cursorShown);
    const {width, height} = drawing;
    if (resized) {
      this.canvas.width = width;
      this.canvas.height = height;
    }
    if (drawing.runs.length === 0) return false;
    const first = drawing.runs[0].first, last = drawing.runs.at(-1).first + drawing.runs.at(-1).count;
    this.context.putImageData(new ImageData(drawingBytes(run, drawing), width, height), 0, 0, 0, first, width,
                              last - first);
    return true;
  }

  // The canvas's pixels as RGBA bytes, top row first.
  read() {
    const {width, height} = this.canvas;
    return {width, height, pixels: new Uint8Array(this.context.getImageData(0, 0, width, height).data.buffer)};
  }
}

// The module's composer at `width` x `height`: the drawing it answered.
export function composeDrawing(run, width, height, cursorShown) {
  return readDrawing(run, run.exports.vistador_monitor(width, height, cursorShown ? 1 : 0));
}

// The drawing's RGBA bytes, in the module's memory.
export function drawingBytes(run, drawing) {
  return new Uint8ClampedArray(run.memory().buffer, drawing.pixels, drawing.width * drawing.height * 4);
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
