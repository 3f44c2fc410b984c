// The page's end of the program's side (station.js): in a worker of its own,
// drawing on the monitor's canvas through an OffscreenCanvas, where the browser
// lets it; else on the page's own thread, the same messages passed by hand. The
// page keeps what the station last told of the run; a test's look at it asks for
// a fresh word, so that nothing goes by message while nobody looks.

import {Station} from './station.js';

export class ProgramLink {
  // `page` hears of the run's console (onOutput), its end (onEnd), a fault
  // (onFault), its intro's first showing (onIntro), the keyboard's keys (onKeys),
  // and that the GPU is a software renderer (onSoftwareGpu).
  // `worker` false, or a browser without OffscreenCanvas in workers, keeps the
  // station on this thread; `gpu` is the station's (station.js).
  constructor(canvas, page, {worker = true, gpu = 'on'} = {}) {
    this.page = page;
    this.runId = 0;
    this.state = {runId: 0, ended: false, status: null, waitingFor: null, resumes: 0, framesDrawn: 0,
                  videoMode: -1, drawings: 0, busy: 0, drawer: null, canvas: {width: 0, height: 0}};
    this.asked = new Map();  // id -> resolve
    this.nextId = 1;  // of the messages sent, in order
    this.lastCommand = 0;  // the last message that may change the run: an older word on it is stale
    this.starting = new Map();  // runId -> resolve of start()
    this.refreshing = false;
    this.inWorker = worker && typeof Worker === 'function' && 'transferControlToOffscreen' in canvas &&
                    typeof OffscreenCanvas === 'function';
    if (this.inWorker) {
      this.worker = new Worker(new URL('./program-worker.js', import.meta.url), {type: 'module'});
      this.worker.addEventListener('message', event => this.receive(event.data));
      this.worker.addEventListener('error', event => page.onFault(new Error(event.message || 'the program\u2019s worker failed')));
      const offscreen = canvas.transferControlToOffscreen();
      this.worker.postMessage({type: 'canvas', canvas: offscreen, gpu}, [offscreen]);
    } else {
      this.station = new Station(canvas, message => this.receive(message), {gpu});
      this.state.drawer = this.station.drawer.kind;
      if (this.station.softwareGpu) queueMicrotask(() => page.onSoftwareGpu());
    }
  }

  send(message, transfer = []) {
    const id = this.nextId++;
    if (message.type !== 'ask') this.lastCommand = id;
    else message.id = id;
    if (this.inWorker) this.worker.postMessage(message, transfer);
    else this.station.handle(message);
  }

  receive(message) {
    if (message.state && message.state.runId === this.runId) this.state = message.state;
    switch (message.type) {
      case 'ready':
        this.state.drawer = message.drawer;
        if (message.softwareGpu) this.page.onSoftwareGpu();
        break;
      case 'keys': this.page.onKeys(message.codes); break;
      case 'started': {
        const resolve = this.starting.get(message.runId);
        this.starting.delete(message.runId);
        if (resolve) resolve();
        break;
      }
      case 'output': if (message.runId === this.runId) this.page.onOutput(message.text); break;
      case 'end': if (message.runId === this.runId) this.page.onEnd(message.status); break;
      case 'fault': if (message.runId === this.runId) this.page.onFault(new Error(message.message)); break;
      case 'intro': if (message.runId === this.runId) this.page.onIntro(); break;
      case 'answer': {
        const resolve = this.asked.get(message.id);
        this.asked.delete(message.id);
        if (resolve) resolve(message.value);
        break;
      }
    }
  }

  setModule(module) {
    this.send({type: 'module', module});
  }

  // A new run on `files` (name -> bytes) with `args`; resolves once its module
  // is running. The run before it is thrown away.
  start(files, args) {
    const runId = ++this.runId;
    for (const resolve of this.starting.values()) resolve();
    this.starting.clear();
    this.state = {...this.state, runId, ended: false, status: null, waitingFor: null, resumes: 0, framesDrawn: 0,
                  videoMode: -1};
    const started = new Promise(resolve => this.starting.set(runId, resolve));
    this.send({type: 'start', runId, files: [...files], args});
    return started;
  }

  // Keys carry the time they were given, on the clock the page and the worker
  // share, for the page's own timing of their way to the program.
  key(key, down) {
    this.send({type: 'key', key, down, at: performance.timeOrigin + performance.now()});
  }

  tap(key) {
    this.send({type: 'tap', key, at: performance.timeOrigin + performance.now()});
  }

  tapUp(key) {
    this.send({type: 'tap-up', key});
  }

  layout(width, height) {
    this.send({type: 'layout', width, height});
  }

  hidden(hidden) {
    this.send({type: 'hidden', hidden});
  }

  freezeAfter(frame) {
    this.send({type: 'freeze-after', frame});
  }

  unfreeze() {
    this.state = {...this.state, waitingFor: null};
    this.send({type: 'unfreeze'});
  }

  // A question to the station (its state, the canvas's pixels, a test's check);
  // resolves with its answer.
  ask(what, ...args) {
    // Its id is its place in the order sent, which send gives it.
    const answered = new Promise(resolve => this.asked.set(this.nextId, resolve));
    this.send({type: 'ask', what, args});
    return answered;
  }

  // Once the page and the program's side have both been through two animation
  // frames: the picture on the canvas is the one of the layout and run as they
  // stood, and the state told is that of those drawings.
  async settled() {
    for (let i = 0; i < 2; i++) await new Promise(done => requestAnimationFrame(done));
    const asked = this.nextId;
    const state = await this.ask('next-frame');
    if (state.runId === this.runId && asked > this.lastCommand) this.state = state;
  }

  // A fresh word from the station: resolves once the state is what it is now.
  async refresh() {
    const asked = this.nextId;
    const state = await this.ask('state');
    if (state.runId === this.runId && asked > this.lastCommand) this.state = state;
  }

  // What the station last told, and a fresh word asked for, for the next look.
  current() {
    if (!this.refreshing) {
      this.refreshing = true;
      const asked = this.nextId;
      this.ask('state').then(state => {
        this.refreshing = false;
        if (state.runId === this.runId && asked > this.lastCommand) this.state = state;
      });
    }
    return this.state;
  }
}
