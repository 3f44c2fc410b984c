// One run of the program's WebAssembly module on one thread (the program's
// worker, or the page's own): its files the page's, its standard output the
// page's console, its waits (its pacing, its halts until a key) given back to
// the browser. The module's stack is saved by asyncify's unwind and restored by
// its rewind. It touches no document: what the page shows is told by `page`.

import {moduleInterface} from './module-interface.js';
import {WasiFiles} from './wasi-files.js';

class ProgramLeft {
  constructor(status) {
    this.status = status;
  }
}

// One run of the program on a fresh instance of its module: a PC just powered on.
export class Run {
  // `page` is told of the run's end (onEnd), of its console output (onOutput),
  // of a change the monitor may show (onChange) and of a fault (onFault).
  constructor(module, files, args, page) {
    this.module = module;
    this.exports = null;
    this.interface = null;  // what the module tells of itself (module-interface.js)
    this.args = args;
    this.page = page;
    // Its DOS files (name -> Uint8Array) and console.
    this.wasi = new WasiFiles(files, () => this.memory(), {
      output: bytes => this.consoleWrite(bytes),
      exit: status => {
        throw new ProgramLeft(status);
      },
    });
    this.waiting = null;  // {kind: 'pause' | 'halt' | 'freeze', timer}
    this.ended = false;
    this.status = null;
    this.resumes = 0;
    this.generation = 0;  // changes whenever the machine may have changed
    this.decoder = new TextDecoder('utf-8');
    this.busy = 0;  // ms spent running the program, for the page's figures
    this.output = '';
    this.hidden = false;  // the page is hidden: a pause waits until it shows again
  }

  async start() {
    const instance = await WebAssembly.instantiate(this.module, this.imports());
    if (this.ended) return;  // a newer run came while this one was starting
    this.exports = instance.exports;
    this.exports._initialize();
    // What the page's scripts read and write in the module's memory, and where.
    this.interface = moduleInterface(this.module, this.exports, 'vistador_page_interface');
    const text = this.exports.vistador_text_buffer();
    const encoder = new TextEncoder();
    let at = 0;
    const buffer = new Uint8Array(this.memory().buffer, text, this.interface.textBufferBytes);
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
    const began = performance.now();
    try {
      this.exports.vistador_continue();
    } catch (error) {
      this.busy += performance.now() - began;
      if (error instanceof ProgramLeft) {
        this.end(error.status);
        return;
      }
      this.end(null);
      this.page.onFault(error);
      throw error;
    }
    this.busy += performance.now() - began;
    if (this.exports.asyncify_get_state() === 1) {
      this.exports.asyncify_stop_unwind();
    } else if (!this.ended) {
      this.end(null);
    }
    this.page.onChange(this);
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
    if (this.waiting === null || this.waiting.kind !== 'pause' || this.hidden) return;
    clearTimeout(this.waiting.timer);
    const delay = Math.max(0, this.waiting.until - performance.now());
    this.waiting.timer = setTimeout(() => this.resume(), delay);
  }

  // The page hid or showed again.
  setHidden(hidden) {
    this.hidden = hidden;
    if (hidden) {
      if (this.waiting !== null) clearTimeout(this.waiting.timer);
    } else {
      this.schedule();
    }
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
    this.page.onEnd(this);
    this.page.onChange(this);  // the screen it left
  }

  key(index, down) {
    if (this.ended || !this.exports) return;
    this.exports.vistador_key(index, down ? 1 : 0);
    this.generation++;
    this.page.onChange(this);
    this.wake();
  }

  consoleWrite(bytes) {
    const text = this.decoder.decode(bytes, {stream: true}).replace(/\r/g, '');
    this.output += text;
    this.page.onOutput(this);
  }

  imports() {
    const run = this;
    const page = {
      now: () => performance.now(),
      pause: (milliseconds) => run.suspend('pause', milliseconds),
      halt: () => run.suspend('halt'),
      freeze: () => run.suspend('freeze'),
      leave: (status) => {
        throw new ProgramLeft(status);
      },
    };
    return {wasi_snapshot_preview1: this.wasi.imports(), page};
  }
}
