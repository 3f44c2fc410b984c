// The page's files as the DOS files of a run of a module of the program's, and
// its standard output, through WASI's calls (those its C library makes): the
// files are read only, under one root; standard output and error go to
// `output`, and the module's exit to `exit`, which must not come back.

// WASI's error numbers that the DOS file services turn into DOS errors.
const WASI = {SUCCESS: 0, BADF: 8, INVAL: 28, NOENT: 44, NOSYS: 52, NOTDIR: 54, SPIPE: 70};
const FILETYPE = {CHARACTER_DEVICE: 2, DIRECTORY: 3, REGULAR_FILE: 4};
const ROOT_FD = 3;

export class WasiFiles {
  // `files` name -> Uint8Array; `memory()` the module's memory once it runs;
  // `output(bytes)` hears its standard output; `exit(status)` throws.
  constructor(files, memory, {output, exit}) {
    this.files = files;
    this.memory = memory;
    this.output = output;
    this.exit = exit;
    this.open = new Map();  // fd -> {data, position} or {directory: true}
    this.nextFd = ROOT_FD + 1;
  }

  view() {
    return new DataView(this.memory().buffer);
  }

  // The module's import wasi_snapshot_preview1.
  imports() {
    const run = this;
    return {
      fd_write(fd, iovs, count, written) {
        const view = run.view();
        let total = 0;
        for (let i = 0; i < count; i++) {
          const pointer = view.getUint32(iovs + i * 8, true);
          const length = view.getUint32(iovs + i * 8 + 4, true);
          if (fd === 1 || fd === 2) {
            run.output(new Uint8Array(run.memory().buffer, pointer, length).slice());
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
        run.exit(status);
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
