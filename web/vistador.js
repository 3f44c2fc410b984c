// The page's shell: runs the program's WebAssembly module on the browser's one
// thread, shows the PC's monitor on a canvas, feeds it the keyboard, gives it
// files as DOS files, and converts the user's images with the converter's module.
//
// The program's waits (its pacing, its halts until a key) go back to the browser:
// the module's stack is saved by asyncify's unwind and restored by its rewind.
'use strict';

(() => {
  const MONITOR_WIDTH = 640;
  const MONITOR_HEIGHT = 480;
  // The BIOS cursor blinks every 16 of the VGA's 70 refreshes a second, as in the window.
  const CURSOR_BLINK_MS = 16 * 1000 / 70;
  const LARGEST_IMAGE_PIXELS = 16e6;
  const LARGEST_IMAGE_SIDE = 16384;
  const LARGEST_FILE_BYTES = 64 << 20;

  const elements = {
    screen: document.getElementById('screen'),
    monitor: document.getElementById('monitor'),
    message: document.getElementById('message'),
    console: document.getElementById('console'),
    files: document.getElementById('files'),
    fullscreen: document.getElementById('fullscreen'),
    restart: document.getElementById('restart'),
    converted: document.getElementById('converted'),
    preview: document.getElementById('preview'),
    downloadVga: document.getElementById('download-vga'),
    downloadPal: document.getElementById('download-pal'),
  };
  const monitorContext = elements.monitor.getContext('2d', {alpha: false});

  function say(text, problem = false) {
    elements.message.textContent = text;
    elements.message.classList.toggle('problem', problem);
  }

  // ---- The program's run ----------------------------------------------------

  // WASI's error numbers that the DOS file services turn into DOS errors.
  const WASI = {SUCCESS: 0, BADF: 8, INVAL: 28, NOENT: 44, NOSYS: 52, NOTDIR: 54, SPIPE: 70};
  const FILETYPE = {CHARACTER_DEVICE: 2, DIRECTORY: 3, REGULAR_FILE: 4};
  const ROOT_FD = 3;

  class ProgramLeft {
    constructor(status) {
      this.status = status;
    }
  }

  // One run of the program on a fresh instance of its module: a PC just powered
  // on, its files the page's, its standard output the console below the canvas.
  class Run {
    constructor(module, files, args, onEnd) {
      this.module = module;
      this.files = files;  // name -> Uint8Array
      this.args = args;
      this.onEnd = onEnd;
      this.open = new Map();  // fd -> {data, position} or {directory: true}
      this.nextFd = ROOT_FD + 1;
      this.waiting = null;  // {kind: 'pause' | 'halt' | 'freeze', timer}
      this.ended = false;
      this.status = null;
      this.resumes = 0;
      this.generation = 0;  // changes whenever the machine may have changed
      this.decoder = new TextDecoder('utf-8');
      this.output = '';
    }

    async start() {
      const instance = await WebAssembly.instantiate(this.module, this.imports());
      if (this.ended) return;  // a newer run came while this one was starting
      this.exports = instance.exports;
      this.exports._initialize();
      const text = this.exports.vistador_text_buffer();
      const encoder = new TextEncoder();
      let at = 0;
      const buffer = new Uint8Array(this.memory().buffer, text, 4096);
      for (const argument of this.args) {
        const bytes = encoder.encode(argument).slice(0, 255);
        buffer.set(bytes, at);
        buffer[at + bytes.length] = 0;
        at += bytes.length + 1;
      }
      this.exports.vistador_prepare(this.args.length);
      this.enter();
    }

    memory() {
      return this.exports.memory;
    }

    view() {
      return new DataView(this.memory().buffer);
    }

    // Runs the program until it waits or leaves; also resumes a waiting program
    // once its rewind has begun.
    enter() {
      this.generation++;
      try {
        this.exports.vistador_continue();
      } catch (error) {
        if (error instanceof ProgramLeft) {
          this.end(error.status);
          return;
        }
        this.end(null);
        say(`The program stopped: ${error.message}`, true);
        throw error;
      }
      if (this.exports.asyncify_get_state() === 1) {
        this.exports.asyncify_stop_unwind();
      } else if (!this.ended) {
        this.end(null);
      }
      requestDraw();
    }

    resume() {
      if (this.ended || this.waiting === null) return;
      clearTimeout(this.waiting.timer);
      this.waiting = null;
      this.resumes++;
      this.exports.asyncify_start_rewind(this.stack);
      this.enter();
    }

    // The program's wait: unwinds its stack, or ends the rewind that came back to it.
    suspend(kind, milliseconds) {
      if (this.exports.asyncify_get_state() === 2) {
        this.exports.asyncify_stop_rewind();
        return;
      }
      this.stack = this.exports.vistador_suspended_stack();
      this.exports.asyncify_start_unwind(this.stack);
      this.waiting = {kind, timer: null, until: performance.now() + (milliseconds || 0)};
      if (kind === 'pause') this.schedule();
    }

    // A paused program resumes when its time has come, and never while the page
    // is hidden.
    schedule() {
      if (this.waiting === null || this.waiting.kind !== 'pause' || document.hidden) return;
      clearTimeout(this.waiting.timer);
      const delay = Math.max(0, this.waiting.until - performance.now());
      this.waiting.timer = setTimeout(() => this.resume(), delay);
    }

    pageHidden() {
      if (this.waiting !== null) clearTimeout(this.waiting.timer);
    }

    // A key went to the PC: a halted processor wakes.
    wake() {
      if (this.waiting !== null && this.waiting.kind === 'halt') this.resume();
    }

    quit() {
      if (this.ended || !this.exports) return;
      this.exports.vistador_quit();
      if (this.waiting !== null && this.waiting.kind !== 'freeze') this.resume();
    }

    // Thrown away without an end, for a new run.
    abandon() {
      if (this.waiting !== null) clearTimeout(this.waiting.timer);
      this.waiting = null;
      this.ended = true;
    }

    end(status) {
      if (this.ended) return;
      this.ended = true;
      this.status = status;
      this.waiting = null;
      this.onEnd(this);
    }

    key(index, down) {
      if (this.ended || !this.exports) return;
      this.exports.vistador_key(index, down ? 1 : 0);
      this.generation++;
      requestDraw();
      this.wake();
    }

    consoleWrite(bytes) {
      const text = this.decoder.decode(bytes, {stream: true}).replace(/\r/g, '');
      this.output += text;
      if (run === this) elements.console.textContent = this.output;
    }

    imports() {
      const run = this;
      const wasi = {
        fd_write(fd, iovs, count, written) {
          const view = run.view();
          let total = 0;
          for (let i = 0; i < count; i++) {
            const pointer = view.getUint32(iovs + i * 8, true);
            const length = view.getUint32(iovs + i * 8 + 4, true);
            if (fd === 1 || fd === 2) {
              run.consoleWrite(new Uint8Array(run.memory().buffer, pointer, length).slice());
            } else {
              return WASI.BADF;
            }
            total += length;
          }
          view.setUint32(written, total, true);
          return WASI.SUCCESS;
        },
        fd_read(fd, iovs, count, read) {
          const file = run.open.get(fd);
          if (!file || file.directory) return WASI.BADF;
          const view = run.view();
          let total = 0;
          for (let i = 0; i < count; i++) {
            const pointer = view.getUint32(iovs + i * 8, true);
            const length = view.getUint32(iovs + i * 8 + 4, true);
            const chunk = file.data.subarray(file.position, file.position + length);
            new Uint8Array(run.memory().buffer, pointer, chunk.length).set(chunk);
            file.position += chunk.length;
            total += chunk.length;
            if (chunk.length < length) break;
          }
          view.setUint32(read, total, true);
          return WASI.SUCCESS;
        },
        fd_seek(fd, offset, whence, position) {
          const file = run.open.get(fd);
          if (!file) return WASI.BADF;
          if (file.directory) return WASI.SPIPE;
          const base = whence === 0 ? 0 : whence === 1 ? file.position : file.data.length;
          const next = base + Number(offset);
          if (next < 0) return WASI.INVAL;
          file.position = next;
          run.view().setBigUint64(position, BigInt(next), true);
          return WASI.SUCCESS;
        },
        fd_close(fd) {
          if (!run.open.delete(fd)) return WASI.BADF;
          return WASI.SUCCESS;
        },
        fd_fdstat_get(fd, stat) {
          let type;
          if (fd <= 2) type = FILETYPE.CHARACTER_DEVICE;
          else if (fd === ROOT_FD) type = FILETYPE.DIRECTORY;
          else if (run.open.has(fd)) type = run.open.get(fd).directory ? FILETYPE.DIRECTORY : FILETYPE.REGULAR_FILE;
          else return WASI.BADF;
          const view = run.view();
          view.setUint8(stat, type);
          view.setUint16(stat + 2, 0, true);
          view.setBigUint64(stat + 8, 0xFFFFFFFFFFFFFFFFn, true);
          view.setBigUint64(stat + 16, 0xFFFFFFFFFFFFFFFFn, true);
          return WASI.SUCCESS;
        },
        fd_filestat_get(fd, stat) {
          const file = run.open.get(fd);
          if (fd === ROOT_FD) return writeStat(stat, FILETYPE.DIRECTORY, 0);
          if (!file) return WASI.BADF;
          return file.directory ? writeStat(stat, FILETYPE.DIRECTORY, 0)
                                : writeStat(stat, FILETYPE.REGULAR_FILE, file.data.length);
        },
        fd_prestat_get(fd, prestat) {
          if (fd !== ROOT_FD) return WASI.BADF;
          const view = run.view();
          view.setUint8(prestat, 0);
          view.setUint32(prestat + 4, 1, true);
          return WASI.SUCCESS;
        },
        fd_prestat_dir_name(fd, path, length) {
          if (fd !== ROOT_FD || length < 1) return WASI.BADF;
          run.view().setUint8(path, '/'.charCodeAt(0));
          return WASI.SUCCESS;
        },
        path_filestat_get(fd, flags, path, length, stat) {
          const found = run.lookUp(fd, path, length);
          if (typeof found === 'number') return found;
          return found.directory ? writeStat(stat, FILETYPE.DIRECTORY, 0)
                                 : writeStat(stat, FILETYPE.REGULAR_FILE, found.data.length);
        },
        path_open(fd, dirflags, path, length, oflags, rightsBase, rightsInheriting, fdflags, opened) {
          const found = run.lookUp(fd, path, length);
          if (typeof found === 'number') return found;
          const O_CREAT = 1, O_DIRECTORY = 2, O_TRUNC = 8;
          if (oflags & (O_CREAT | O_TRUNC)) return WASI.INVAL;  // the PC's files are read only
          if ((oflags & O_DIRECTORY) && !found.directory) return WASI.NOTDIR;
          const handle = run.nextFd++;
          run.open.set(handle, found.directory ? {directory: true} : {data: found.data, position: 0});
          run.view().setUint32(opened, handle, true);
          return WASI.SUCCESS;
        },
        poll_oneoff() {
          return WASI.NOSYS;
        },
        proc_exit(status) {
          throw new ProgramLeft(status);
        },
      };
      function writeStat(stat, type, size) {
        const view = run.view();
        for (let i = 0; i < 64; i += 8) view.setBigUint64(stat + i, 0n, true);
        view.setUint8(stat + 16, type);
        view.setBigUint64(stat + 24, 1n, true);
        view.setBigUint64(stat + 32, BigInt(size), true);
        return WASI.SUCCESS;
      }
      const page = {
        now: () => performance.now(),
        pause: (milliseconds) => run.suspend('pause', milliseconds),
        halt: () => run.suspend('halt'),
        freeze: (frame) => {
          run.suspend('freeze');
          if (run.waiting !== null) run.frozenFrame = frame;
        },
        leave: (status) => {
          throw new ProgramLeft(status);
        },
      };
      return {wasi_snapshot_preview1: wasi, page};
    }

    // A name relative to the root: the root itself, one of the page's files, or
    // a WASI error.
    lookUp(fd, path, length) {
      if (fd !== ROOT_FD) return WASI.BADF;
      let name = new TextDecoder().decode(new Uint8Array(this.memory().buffer, path, length));
      name = name.replace(/^(\.\/)+/, '');
      if (name === '' || name === '.') return {directory: true};
      if (this.files.has(name)) return {data: this.files.get(name)};
      return WASI.NOENT;
    }
  }

  // ---- The page -------------------------------------------------------------

  let programModule = null;
  let run = null;
  const keyIndex = new Map();  // KeyboardEvent.code -> the keyboard table's key
  const held = new Set();
  let enterSwallowed = false;
  let sampleFiles = null;

  // For tests and the measurements: the state of the run, and a hold after a frame.
  const hooks = {
    get status() {
      return run ? run.status : null;
    },
    get ended() {
      return run ? run.ended : false;
    },
    get frozen() {
      return !!(run && run.waiting && run.waiting.kind === 'freeze');
    },
    get waitingFor() {
      return run && run.waiting ? run.waiting.kind : null;
    },
    get resumes() {
      return run ? run.resumes : 0;
    },
    get consoleText() {
      return run ? run.output : '';
    },
    framesDrawn: () => (run && run.exports ? run.exports.vistador_frames_drawn() : 0),
    videoMode: () => (run && run.exports ? run.exports.vistador_video_mode() : -1),
    freezeAfter: (frame) => run && run.exports.vistador_freeze_after(frame),
    unfreeze: () => {
      if (run && run.waiting && run.waiting.kind === 'freeze') run.resume();
    },
    drawnFrames: 0,
    introDrawnAt: null,  // ms from the page's start to the intro's first showing
    runs: 0,
  };
  window.vistador = hooks;

  function startRun(files, args) {
    if (run !== null) run.abandon();
    elements.console.textContent = '';
    held.clear();
    hooks.runs++;
    run = new Run(programModule, files, args, ended => {
      if (ended === run && ended.status !== null) say(`The program ended with status ${ended.status}.`);
    });
    lastCursor = null;
    shownGeneration = -1;
    if (document.activeElement && document.activeElement !== document.body) document.activeElement.blur();
    return run.start();
  }

  function runSample() {
    say('');
    return startRun(new Map(sampleFiles), ['jupiter']);
  }

  // ---- The monitor ----------------------------------------------------------

  let lastCursor = null;
  let shownGeneration = -1;
  let shownScale = 0;

  // The largest whole multiple of 640 x 480 device pixels that fits the screen's
  // box; at least 1, scaled down by the browser only where even that does not fit.
  function monitorScale() {
    const ratio = window.devicePixelRatio || 1;
    const width = elements.screen.clientWidth * ratio;
    const height = elements.screen.clientHeight * ratio;
    return Math.max(1, Math.floor(Math.min(width / MONITOR_WIDTH, height / MONITOR_HEIGHT)));
  }

  // Drawn on the browser's animation frames while the program runs; while it
  // waits for a key, only when the cursor blinks, so that an idle page is idle.
  let drawRequested = false;
  let blinkTimer = null;

  function requestDraw() {
    if (drawRequested) return;
    drawRequested = true;
    requestAnimationFrame(drawMonitor);
  }

  function drawMonitor(time) {
    drawRequested = false;
    if (run === null || !run.exports) return;
    const idle = run.ended || (run.waiting !== null && run.waiting.kind !== 'pause');
    if (idle) {
      clearTimeout(blinkTimer);
      blinkTimer = setTimeout(requestDraw, CURSOR_BLINK_MS - time % CURSOR_BLINK_MS + 1);
    } else {
      requestDraw();
    }
    const scale = monitorScale();
    const cursorShown = Math.floor(time / CURSOR_BLINK_MS) % 2 === 0;
    // Nothing ran and the cursor did not blink: the picture is the one on show.
    if (scale === shownScale && cursorShown === lastCursor && run.generation === shownGeneration) return;
    lastCursor = cursorShown;
    shownGeneration = run.generation;
    // One call composes the changed rows; its answer says where they are.
    const answer = run.exports.vistador_monitor(scale, cursorShown ? 1 : 0);
    const drawing = new DataView(run.memory().buffer, answer, 48);
    const pixels = drawing.getUint32(0, true), runs = drawing.getInt32(12, true);
    if (scale !== shownScale) {
      const ratio = window.devicePixelRatio || 1;
      elements.monitor.width = MONITOR_WIDTH * scale;
      elements.monitor.height = MONITOR_HEIGHT * scale;
      elements.monitor.style.width = `${MONITOR_WIDTH * scale / ratio}px`;
      elements.monitor.style.height = `${MONITOR_HEIGHT * scale / ratio}px`;
      shownScale = scale;
    }
    if (runs === 0) return;
    const width = drawing.getInt32(4, true), height = drawing.getInt32(8, true);
    const bytes = new Uint8ClampedArray(run.memory().buffer, pixels, width * height * 4);
    const image = new ImageData(bytes, width, height);
    // Only the rows that changed (a blink of the cursor changes a few).
    for (let i = 0; i < runs; i++) {
      monitorContext.putImageData(image, 0, 0, 0, drawing.getInt32(16 + 4 * i, true), width,
                                  drawing.getInt32(32 + 4 * i, true));
    }
    hooks.drawnFrames++;
    if (hooks.introDrawnAt === null && run.output.includes('Press Space to continue.'))
      hooks.introDrawnAt = performance.now();
  }

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else elements.screen.requestFullscreen().catch(() => say('The browser refused full screen.', true));
  }

  // ---- The keyboard ---------------------------------------------------------

  function isFormControl(target) {
    return target instanceof HTMLElement && target.closest('input, button, select, textarea, a') !== null;
  }

  // The browser keeps its shortcuts (with Ctrl, Alt or Meta, the function keys)
  // and Tab; every other key of the PC's keyboard is the program's alone.
  function programOwns(event) {
    if (event.ctrlKey || event.metaKey) return false;
    if (event.altKey && event.code !== 'AltLeft' && event.code !== 'AltRight') return false;
    return !/^F\d+$/.test(event.code) && event.code !== 'Tab';
  }

  function onKey(event) {
    if (isFormControl(event.target)) return;
    const down = event.type === 'keydown';
    if (event.code === 'Enter' || event.code === 'NumpadEnter') {
      if (down && event.altKey) {
        event.preventDefault();
        if (!event.repeat) toggleFullscreen();
        enterSwallowed = true;
        return;
      }
      if (!down && enterSwallowed) {
        enterSwallowed = false;
        return;
      }
    }
    const key = keyIndex.get(event.code);
    if (key === undefined) return;
    if (programOwns(event)) event.preventDefault();
    if (run === null) return;
    if (down) held.add(key);
    else if (held.has(key)) held.delete(key);
    else return;  // its press went elsewhere
    run.key(key, down);
  }

  // No key stays down when the page loses the keyboard.
  function releaseHeldKeys() {
    const keys = [...held];
    held.clear();
    enterSwallowed = false;
    if (run !== null) for (const key of keys) run.key(key, false);
  }

  // ---- Own pictures ---------------------------------------------------------

  function baseOf(name) {
    return name.replace(/\.[^.]*$/, '');
  }

  async function takeFiles(list) {
    const files = [...list];
    if (files.length === 0) return;
    const large = files.find(file => file.size > LARGEST_FILE_BYTES);
    if (large) {
      say(`${large.name} is too large (${Math.round(large.size / 1048576)} MB); the page takes files up to ${LARGEST_FILE_BYTES >> 20} MB.`, true);
      return;
    }
    const pairFiles = files.filter(file => /\.(vga|pal)$/i.test(file.name));
    if (pairFiles.length > 0) {
      await runPair(pairFiles);
      return;
    }
    await convertAndRun(files[0]);
  }

  // A .vga and its .pal, as if typed on the program's command line: the base name
  // from the picture (or the palette, when it came alone).
  async function runPair(pairFiles) {
    const picture = pairFiles.find(file => /\.vga$/i.test(file.name));
    const base = baseOf((picture || pairFiles[0]).name);
    const files = new Map();
    for (const file of pairFiles) {
      if (baseOf(file.name) !== base) continue;
      files.set(base + file.name.slice(base.length).toLowerCase(), new Uint8Array(await file.arrayBuffer()));
    }
    elements.converted.hidden = true;
    say(`Running the program on ${base}.`);
    await startRun(files, [base]);
  }

  async function decodeImage(file) {
    let bitmap;
    try {
      bitmap = await createImageBitmap(file);
    } catch (error) {
      throw new Error(`${file.name} is not an image the browser can read: not an image, a damaged ` +
                      'one, or one too large to decode.');
    }
    try {
      if (bitmap.width * bitmap.height > LARGEST_IMAGE_PIXELS || bitmap.width > LARGEST_IMAGE_SIDE ||
          bitmap.height > LARGEST_IMAGE_SIDE)
        throw new Error(`${file.name} is too large (${bitmap.width} × ${bitmap.height}); the page takes images up to ${LARGEST_IMAGE_PIXELS / 1e6} million pixels.`);
      const canvas = document.createElement('canvas');
      canvas.width = bitmap.width;
      canvas.height = bitmap.height;
      const context = canvas.getContext('2d', {willReadFrequently: true});
      context.drawImage(bitmap, 0, 0);
      return context.getImageData(0, 0, bitmap.width, bitmap.height);
    } finally {
      bitmap.close();
    }
  }

  async function convertAndRun(file) {
    say(`Converting ${file.name}…`);
    let pair;
    try {
      const image = await decodeImage(file);
      pair = await converter.convert(image);
      hooks.lastConversion = {image, pair};
    } catch (error) {
      say(error.message, true);
      return;
    }
    const base = baseOf(file.name).replace(/[^A-Za-z0-9_-]/g, '_').slice(0, 8) || 'picture';
    showConverted(base, pair);
    say(`Converted ${file.name}: running the program on ${base}.`);
    await startRun(new Map([[`${base}.vga`, pair.vga], [`${base}.pal`, pair.pal]]), [base]);
  }

  function showConverted(base, pair) {
    const image = new ImageData(256, 256);
    for (let i = 0; i < 256 * 256; i++) {
      image.data.set(pair.preview.subarray(i * 3, i * 3 + 3), i * 4);
      image.data[i * 4 + 3] = 255;
    }
    elements.preview.getContext('2d').putImageData(image, 0, 0);
    for (const [link, name, bytes] of [[elements.downloadVga, `${base}.vga`, pair.vga],
                                       [elements.downloadPal, `${base}.pal`, pair.pal]]) {
      if (link.href) URL.revokeObjectURL(link.href);
      link.href = URL.createObjectURL(new Blob([bytes], {type: 'application/octet-stream'}));
      link.download = name;
      link.textContent = name;
    }
    elements.converted.hidden = false;
  }

  // The converter's module (vistador-convert's own work after decoding), loaded
  // the first time an image comes; a fresh instance for each image.
  const CONVERT = {FIT: 1, TILE: 2, DITHER: 4, PICTURE_BYTES: 16388, PALETTE_BYTES: 768,
                   PREVIEW_BYTES: 256 * 256 * 3, BAD_ARGUMENTS: -1, TOO_LARGE: -2};
  const converter = {
    module: null,
    flags() {
      return (document.getElementById('fit').checked ? CONVERT.FIT : 0) |
             (document.getElementById('tile').checked ? CONVERT.TILE : 0) |
             (document.getElementById('dither').checked ? CONVERT.DITHER : 0);
    },
    // {vga, pal, preview}: the two files' bytes and the 256 x 256 RGB preview.
    async convert(image, flags = converter.flags()) {
      if (converter.module === null)
        converter.module = await WebAssembly.compile(await fetchBytes('vistador-convert.wasm'));
      let exports;
      try {
        exports = (await WebAssembly.instantiate(converter.module, {})).exports;
        exports._initialize();
      } catch (error) {
        throw new Error(`The converter could not start: ${error.message}`);
      }
      const sizes = [image.data.length, CONVERT.PICTURE_BYTES, CONVERT.PALETTE_BYTES, CONVERT.PREVIEW_BYTES];
      const [pixels, picture, palette, preview] = sizes.map(size => exports.malloc(size));
      if ([pixels, picture, palette, preview].includes(0))
        throw new Error(`This image is too large for the converter (${image.width} × ${image.height}).`);
      new Uint8Array(exports.memory.buffer, pixels, image.data.length).set(image.data);
      let result;
      try {
        result = exports.vistador_convert_pixels(pixels, image.width, image.height, flags, picture, palette, preview);
      } catch (error) {
        throw new Error(`The converter failed on this image (${error.message}).`);
      }
      if (result === CONVERT.TOO_LARGE)
        throw new Error(`This image is too large for the converter (${image.width} × ${image.height}).`);
      if (result < 0) throw new Error('The converter refused this image.');
      const bytes = (at, size) => new Uint8Array(exports.memory.buffer, at, size).slice();
      return {vga: bytes(picture, CONVERT.PICTURE_BYTES), pal: bytes(palette, CONVERT.PALETTE_BYTES),
              preview: bytes(preview, CONVERT.PREVIEW_BYTES)};
    },
  };
  hooks.convertPixels = async (rgba, width, height, flags) =>
      converter.convert({data: rgba, width, height}, flags);

  // ---- Start ----------------------------------------------------------------

  async function fetchBytes(name) {
    const response = await fetch(name);
    if (!response.ok) throw new Error(`${name}: ${response.status} ${response.statusText}`);
    return new Uint8Array(await response.arrayBuffer());
  }

  async function start() {
    if (location.protocol === 'file:') {
      say('This page must be served, not opened as a file: the browser does not let it load its ' +
          'WebAssembly from file://. In its folder (build/web) run “python3 -m http.server” and open ' +
          'http://localhost:8000/.', true);
      return;
    }
    try {
      // Bytes, not a stream: a server that calls the .wasm something else than
      // application/wasm serves it just as well.
      const [wasm, picture, palette] = await Promise.all(
          [fetchBytes('vistador.wasm'), fetchBytes('jupiter.vga'), fetchBytes('jupiter.pal')]);
      programModule = await WebAssembly.compile(wasm);
      sampleFiles = new Map([['jupiter.vga', picture], ['jupiter.pal', palette]]);
    } catch (error) {
      say(`The page could not load the program: ${error.message}`, true);
      return;
    }
    await runSample();
    for (let key = 0, count = run.exports.vistador_key_count(); key < count; key++) {
      const pointer = run.exports.vistador_key_code(key);
      const bytes = new Uint8Array(run.memory().buffer, pointer, 32);
      keyIndex.set(new TextDecoder().decode(bytes.subarray(0, bytes.indexOf(0))), key);
    }
    requestDraw();
  }

  window.addEventListener('resize', requestDraw);
  document.addEventListener('fullscreenchange', requestDraw);
  window.addEventListener('keydown', onKey);
  window.addEventListener('keyup', onKey);
  window.addEventListener('blur', releaseHeldKeys);
  document.addEventListener('visibilitychange', () => {
    if (document.hidden) {
      releaseHeldKeys();
      if (run !== null) run.pageHidden();
    } else if (run !== null) {
      run.schedule();
    }
  });
  elements.fullscreen.addEventListener('click', toggleFullscreen);
  elements.restart.addEventListener('click', () => programModule && runSample());
  elements.files.addEventListener('change', () => {
    takeFiles(elements.files.files);
    elements.files.value = '';
  });
  for (const target of [document.body]) {
    target.addEventListener('dragover', event => {
      event.preventDefault();
      elements.screen.classList.add('dropping');
    });
    target.addEventListener('dragleave', () => elements.screen.classList.remove('dropping'));
    target.addEventListener('drop', event => {
      event.preventDefault();
      elements.screen.classList.remove('dropping');
      if (programModule) takeFiles(event.dataTransfer.files);
    });
  }
  start();
})();
