// One run of the program's WebAssembly module on one thread (the program's
// worker, or the page's own): its files the page's, its standard output the
// page's console, its waits (its pacing, its halts until a key) given back to
// the browser. The module's stack is saved by asyncify's unwind and restored by
// its rewind. It touches no document: what the page shows is told by `page`.

import {moduleInterface} from './module-interface.js';

// WASI's error numbers that the DOS file services turn into DOS errors.
const WASI = {SUCCESS: 0, BADF: 8, INVAL: 28, NOENT: 44, NOSYS: 52, NOTDIR: 54, SPIPE: 70};
const FILETYPE = {CHARACTER_DEVICE: 2, DIRECTORY: 3, REGULAR_FILE: 4};
const ROOT_FD = 3;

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
    this.files = files;  // name -> Uint8Array
    this.args = args;
    this.page = page;
    this.open = new Map();  // fd -> {data, position} or {directory: true}
    this.nextFd = ROOT_FD + 1;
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
      freeze: () => run.suspend('freeze'),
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
