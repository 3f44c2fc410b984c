// The program's side of the page (web/station.js, web/run.js) on a clock of
// the test's own, with a stand-in for the program's module: what the program
// is given of a tap on the screen (its key held until the program has drawn two
// frames with it, and 57 ms have passed, or it halted, ended, or a second went
// by; a second tap of a key still held lets it come up first), and a pause of
// the program that begins while the page is hidden waits until it shows.
//
//   node page_program_side_test.mjs SITE_DIR

import assert from 'node:assert/strict';

import {siteModule} from './site_modules.mjs';

const site = process.argv[2];
const {Station} = await siteModule(site, 'station.js');
const {Run} = await siteModule(site, 'run.js');

let now = 0;
// The clock the scripts read (performance is read-only in some Node releases:
// the global itself is replaced).
Object.defineProperty(globalThis, 'performance', {value: {now: () => now, timeOrigin: 0}, configurable: true,
                                                  writable: true});

// A run as the station sees one: its frames, its wait, and the keys given it.
function fakeRun() {
  const run = {
    frames: 0, ended: false, waiting: null, given: [],
    exports: {vistador_frames_drawn: () => run.frames},
    key: (key, down) => run.given.push([key, down]),
  };
  return run;
}

function station(run) {
  const made = Object.create(Station.prototype);
  made.taps = new Map();
  made.run = run;
  return made;
}

const SPACE = 57;
// [what, frames drawn after the tap, ms from the tap to its end, the run's
//  wait or end then, whether the key came up at the tap's end]
const taps = [
  ['two frames, 60 ms', 2, 60, null, true],
  ['one frame, 60 ms', 1, 60, null, false],
  ['one frame, 999 ms', 1, 999, null, false],
  ['two frames, 50 ms', 2, 50, null, false],
  ['no frame, a second', 0, 1000, null, true],
  ['no frame, 60 ms, halted until a key', 0, 60, 'halt', true],
  ['no frame, 60 ms, frozen after a frame', 0, 60, 'freeze', false],
  ['no frame, 10 ms, ended', 0, 10, 'ended', true],
];
for (const [what, frames, waited, then, up] of taps) {
  const run = fakeRun(), side = station(run);
  now = 1000;
  side.tap(SPACE);
  run.frames += frames;
  now += waited;
  if (then === 'ended') run.ended = true;
  else if (then !== null) run.waiting = {kind: then};
  side.tapUp(SPACE);
  side.clearTaps();
  assert.deepEqual(run.given, up ? [[SPACE, true], [SPACE, false]] : [[SPACE, true]], what);
}

{
  const run = fakeRun(), side = station(run);
  side.tap(SPACE);
  side.tap(SPACE);
  side.clearTaps();
  assert.deepEqual(run.given, [[SPACE, true], [SPACE, false], [SPACE, true]], 'a second tap of a key still held');
}

// A pause: asyncify's unwind begun, the program waiting `milliseconds`.
function pausedRun(hidden) {
  const run = Object.create(Run.prototype);
  Object.assign(run, {hidden, waiting: null, ended: false, resumes: 0});
  run.exports = {asyncify_get_state: () => 0, vistador_suspended_stack: () => 0, asyncify_start_unwind() {}};
  run.resume = () => {
    run.waiting = null;
    run.resumes++;
  };
  run.suspend('pause', 5);
  return run;
}
for (const hidden of [false, true]) {
  const run = pausedRun(hidden);
  await new Promise(done => setTimeout(done, 50));
  assert.equal(run.resumes, hidden ? 0 : 1, `a pause begun while the page is ${hidden ? 'hidden' : 'shown'}`);
  run.setHidden(false);
  await new Promise(done => setTimeout(done, 50));
  assert.equal(run.resumes, 1, 'the pause over once the page shows');
}
console.log(`${taps.length + 1} taps and 2 pauses as the program is given them`);
