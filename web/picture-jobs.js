// The page's side of the picture worker: a job for each image chosen or
// option changed, its progress, and the worker ended (its work with it) when a
// newer choice aborts the job. Where the browser runs no module worker the
// same work runs on the page's thread.

import {bytesSource} from './png-pixels.js';
import {cannotRead} from './own-pictures.js';
import {PictureWork} from './picture-work.js';

export class PictureJobs {
  // `useWorker` false: the work on the page's thread from the start.
  constructor(fetchBytes, useWorker = true) {
    this.fetchBytes = fetchBytes;
    this.worker = null;
    // the work on the page's thread, where no worker is wanted or none could start
    this.inPage = useWorker ? null : new PictureWork(fetchBytes, readWhole);
    this.jobs = 0;
    this.waiting = new Map();  // job -> {resolve, reject, progress}
  }

  get inWorker() {
    return this.inPage === null;
  }

  // {image: {width, height}, pair} of `file` with `options`; `key` names the
  // image (the same key: decoded already). Rejects with an AbortError when
  // `signal` aborts.
  async convert(file, key, options, signal, progress) {
    // A folder, or a file gone since it was chosen, fails here on its first
    // piece; in a worker, or sliced, it may read as empty instead.
    const reader = file.stream().getReader();
    try {
      await reader.read();
    } catch (error) {
      throw cannotRead(file.name, error);
    } finally {
      reader.cancel().catch(() => {});
    }
    if (signal.aborted) throw new DOMException('A newer choice', 'AbortError');
    const worker = this.workerOrNull();
    if (worker === null) return this.convertInPage(file, key, options, signal, progress);
    const job = ++this.jobs;
    return new Promise((resolve, reject) => {
      this.waiting.set(job, {resolve, reject, progress});
      signal.addEventListener('abort', () => {
        if (!this.waiting.has(job)) return;
        // What the worker is doing is the aborted job's: it ends with it.
        this.stop(new DOMException('A newer choice', 'AbortError'));
      }, {once: true});
      worker.postMessage({job, file, key, options});
    });
  }

  workerOrNull() {
    if (this.inPage !== null) return null;
    if (this.worker === null) {
      try {
        this.worker = new Worker(new URL('picture-worker.js', import.meta.url), {type: 'module'});
      } catch (error) {
        this.inPage = new PictureWork(this.fetchBytes, readWhole);
        return null;
      }
      this.worker.onmessage = ({data}) => this.answer(data);
      this.worker.onerror = event => {
        event.preventDefault();
        this.stop(new Error(`The picture worker failed: ${event.message || 'it could not start'}`));
      };
    }
    return this.worker;
  }

  answer({job, progress, result, error}) {
    const waiting = this.waiting.get(job);
    if (!waiting) return;
    if (progress) {
      waiting.progress(...progress);
      return;
    }
    this.waiting.delete(job);
    if (error !== undefined) waiting.reject(new Error(error));
    else waiting.resolve(result);
  }

  // Ends the worker and every job it had.
  stop(reason) {
    if (this.worker !== null) this.worker.terminate();
    this.worker = null;
    const waiting = [...this.waiting.values()];
    this.waiting.clear();
    for (const {reject} of waiting) reject(reason);
  }

  async convertInPage(file, key, options, signal, progress) {
    const result = await this.inPage.convert(file, key, options, progress);
    if (signal.aborted) throw new DOMException('A newer choice', 'AbortError');
    return result;
  }
}

async function readWhole(file) {
  try {
    return bytesSource(new Uint8Array(await file.arrayBuffer()));
  } catch (error) {
    throw cannotRead(file.name, error);
  }
}
