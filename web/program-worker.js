// The program's worker: the program's module, the simulated PC and the monitor's
// drawings, off the page's thread. The page hands it the monitor's canvas once
// (an OffscreenCanvas) and talks to it by messages (station.js).

import {Station} from './station.js';

let station = null;

self.addEventListener('message', event => {
  const message = event.data;
  if (message.type === 'canvas') {
    station = new Station(message.canvas, (reply, transfer = []) => self.postMessage(reply, transfer),
                          {gpu: message.gpu});
    self.postMessage({type: 'ready', drawer: station.drawer.kind, softwareGpu: station.softwareGpu});
    return;
  }
  if (station !== null) station.handle(message);
});
