// The PC's monitor on the page: how large the 640 x 480 picture is shown in the
// monitor's box, and where. The picture itself is drawn by the program's side
// (station.js), told the size to compose it at.

export const MONITOR_WIDTH = 640;
export const MONITOR_HEIGHT = 480;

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
  // `scaling()` is the choice ('automatic', 'sharp', 'fill'); `compose(width,
  // height)` tells the program's side the size to compose the picture at.
  constructor(canvas, box, scaling, compose) {
    this.canvas = canvas;
    this.box = box;
    this.scaling = scaling;
    this.compose = compose;
    this.shown = {sharp: false, width: 0, height: 0, cssWidth: 0, cssHeight: 0};
    this.placeRequested = false;
  }

  // The box moved or changed its size, the scaling or the screen changed: the
  // picture is laid out and placed again, on the next animation frame.
  moved() {
    if (this.placeRequested) return;
    this.placeRequested = true;
    requestAnimationFrame(() => {
      this.placeRequested = false;
      this.place();
    });
  }

  layout() {
    return pictureLayout(this.box.clientWidth, this.box.clientHeight, window.devicePixelRatio || 1,
                         this.scaling());
  }

  // Centred in the box, on whole device pixels: a picture between two device
  // pixels would be resampled by the browser.
  place() {
    const layout = this.layout(), shown = this.shown;
    if (layout.cssWidth !== shown.cssWidth || layout.cssHeight !== shown.cssHeight) {
      this.canvas.style.width = `${layout.cssWidth}px`;
      this.canvas.style.height = `${layout.cssHeight}px`;
    }
    const ratio = window.devicePixelRatio || 1;
    const box = this.box.getBoundingClientRect();
    const snap = value => Math.round(value * ratio) / ratio;
    this.canvas.style.left = `${snap(box.left + (box.width - layout.cssWidth) / 2) - box.left}px`;
    this.canvas.style.top = `${snap(box.top + (box.height - layout.cssHeight) / 2) - box.top}px`;
    if (layout.width !== shown.width || layout.height !== shown.height) this.compose(layout.width, layout.height);
    this.shown = layout;
  }
}
