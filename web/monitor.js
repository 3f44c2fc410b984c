// The PC's monitor on the page: how large the 640 x 480 picture is shown in the
// monitor's box, and where. The picture itself is drawn by the program's side
// (station.js), told the size to compose it at.

export const MONITOR_WIDTH = 640;
export const MONITOR_HEIGHT = 480;

// The picture for a box of `boxWidth` x `boxHeight` CSS pixels at `ratio` device
// pixels a CSS pixel, and the size chosen ('fit' or 'sharp'): the size it is
// composed at (`width` x `height`, in device pixels, so that the canvas is shown
// one to one and the browser scales nothing) and shown at (CSS pixels). Fit: the
// largest 4:3 picture the box takes, at a whole multiple of 640 x 480 where that
// reaches nine tenths of it (every pixel a square block), else at that size,
// each pixel the nearest of the 640 x 480 picture's. Sharp: the largest whole
// multiple, where one fits.
export function pictureLayout(boxWidth, boxHeight, ratio, scaling) {
  const width = Math.floor(boxWidth * ratio + 0.01), height = Math.floor(boxHeight * ratio + 0.01);
  const whole = Math.floor(Math.min(width / MONITOR_WIDTH, height / MONITOR_HEIGHT));
  // A width that is a multiple of 4 gives a whole height at exactly 4:3.
  const fitWidth = Math.max(4, Math.min(width, Math.floor(height * 4 / 3)) & ~3);
  const sharp = whole >= 1 && (scaling === 'sharp' || 10 * MONITOR_WIDTH * whole >= 9 * fitWidth);
  const shown = sharp ? {width: MONITOR_WIDTH * whole, height: MONITOR_HEIGHT * whole}
                      : {width: fitWidth, height: fitWidth * 3 / 4};
  return {
    sharp,
    width: shown.width,
    height: shown.height,
    cssWidth: shown.width / ratio,
    cssHeight: shown.height / ratio,
  };
}

export class Monitor {
  // `scaling()` is the choice ('fit' or 'sharp'); `compose(width,
  // height)` tells the program's side the size to compose the picture at.
  constructor(canvas, box, scaling, compose) {
    this.canvas = canvas;
    this.box = box;
    this.scaling = scaling;
    this.tell = compose;
    this.shown = {sharp: false, width: 0, height: 0, cssWidth: 0, cssHeight: 0};
    this.composed = {width: 0, height: 0};
    this.placeRequested = false;
  }

  compose(width, height) {
    if (width === this.composed.width && height === this.composed.height) return;
    this.composed = {width, height};
    this.tell(width, height);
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

  // The canvas is laid out at its size in device pixels, as CSS pixels, and
  // brought to its size on the screen by a scale of one device pixel a pixel,
  // centred in the box on a whole device pixel: so the browser's compositor
  // shows it one to one. (A size in CSS pixels alone is kept in 64ths or 60ths
  // of a pixel, which cannot hold 960 device pixels at 2.25 device pixels a CSS
  // pixel, say: the browser would resample the picture by a hair.)
  place() {
    const layout = this.layout(), shown = this.shown;
    const ratio = window.devicePixelRatio || 1;
    const style = this.canvas.style;
    style.width = `${layout.width}px`;
    style.height = `${layout.height}px`;
    style.left = '0px';
    style.top = '0px';
    style.transformOrigin = '0 0';
    const box = this.box.getBoundingClientRect();
    const onPixel = (start, room, size) => Math.round((start + (room - size) / 2) * ratio) / ratio - start;
    style.transform = `translate(${onPixel(box.left, box.width, layout.cssWidth)}px, ` +
                      `${onPixel(box.top, box.height, layout.cssHeight)}px) scale(${1 / ratio})`;
    if (layout.width !== shown.width || layout.height !== shown.height) this.compose(layout.width, layout.height);
    this.shown = layout;
  }
}
