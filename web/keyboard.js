// The PC's keyboard on the page: the keys typed, the on-screen key bar and taps
// on the monitor, all through the keyboard's one table of keys (the window's too)
// to the program's keyboard interrupt.

import {cString} from './module-interface.js';

// A key on the screen stays down at least this long, and at least until the
// program has finished two frames with it down, so that no tap is too short for
// the program to see: two frames at its pace of about 35 a second.
const SHORTEST_TAP_MS = 2 * 1000 / 35;
// ...but a frozen or halted program does not keep it down for ever.
const LONGEST_TAP_WAIT_MS = 1000;

const TEXT_FIELD = 'textarea, [contenteditable=""], [contenteditable="true"], ' +
    'input:not([type]), input[type=text], input[type=search], input[type=number], ' +
    'input[type=email], input[type=url], input[type=password], input[type=tel]';

function isTextField(target) {
  return target instanceof Element && target.closest(TEXT_FIELD) !== null;
}

function isControl(target) {
  return target instanceof Element && target.closest('button, input, select, textarea, a, label') !== null;
}

const MODIFIERS = new Set(['ShiftLeft', 'ShiftRight', 'ControlLeft', 'ControlRight', 'AltLeft',
                           'AltRight', 'MetaLeft', 'MetaRight']);

// The browser keeps Tab, the function keys and every chord with Ctrl, Alt or
// Meta (the modifier keys themselves are the PC's too).
export function browserKeeps(event) {
  if (event.code === 'Tab' || /^F\d+$/.test(event.code)) return true;
  if (MODIFIERS.has(event.code)) return false;
  return event.ctrlKey || event.altKey || event.metaKey;
}

export class Keyboard {
  // `page.run()` is the run keys go to; `page.toggleFullscreen()` for Alt+Enter;
  // `page.keyTyped()` when a key of the keyboard (not the screen's) went to it.
  constructor(page) {
    this.page = page;
    this.table = new Map();  // KeyboardEvent.code -> the keyboard table's key
    this.held = new Map();   // key -> 'keyboard' | a tap
    this.enterSwallowed = false;
  }

  // The table's keys by the names the browser gives their places.
  learn(exports) {
    for (let key = 0, count = exports.vistador_key_count(); key < count; key++)
      this.table.set(cString(exports.memory, exports.vistador_key_code(key)), key);
  }

  send(key, down) {
    const run = this.page.run();
    if (run !== null) run.key(key, down);
  }

  press(key, how) {
    this.held.set(key, how);
    this.send(key, true);
  }

  release(key) {
    if (!this.held.has(key)) return;
    const how = this.held.get(key);
    this.held.delete(key);
    if (how !== 'keyboard') clearTimeout(how.timer);
    this.send(key, false);
  }

  // Every key the program was given as down comes up: the focus moved, the page
  // lost the keyboard, or a new run begins.
  releaseAll() {
    for (const key of [...this.held.keys()]) this.release(key);
    this.enterSwallowed = false;
  }

  // A new run starts with no key down, and says nothing to the old one.
  forget() {
    for (const how of this.held.values())
      if (how !== 'keyboard') clearTimeout(how.timer);
    this.held.clear();
    this.enterSwallowed = false;
  }

  onKey(event) {
    const down = event.type === 'keydown';
    const key = this.table.get(event.code);
    if (!down) {
      if (event.code === 'Enter' && this.enterSwallowed) {
        this.enterSwallowed = false;
        return;
      }
      if (key !== undefined && this.held.get(key) === 'keyboard') {
        event.preventDefault();
        this.release(key);
      }
      return;
    }
    if (isTextField(event.target)) return;
    if ((event.code === 'Enter' || event.code === 'NumpadEnter') && event.altKey) {
      event.preventDefault();
      if (!event.repeat) this.page.toggleFullscreen();
      this.enterSwallowed = true;
      return;
    }
    if (browserKeeps(event)) {
      // Tab moves the focus: let go now, whether or not the browser tells of the move.
      if (event.code === 'Tab') this.releaseAll();
      return;
    }
    // Enter works the control that has the focus (a box is ticked by it too);
    // every other key is the program's wherever the focus is.
    const enter = event.code === 'Enter' || event.code === 'NumpadEnter';
    if (enter && isControl(event.target) && event.target !== document.body) {
      if (event.target instanceof HTMLInputElement && event.target.type === 'checkbox') {
        event.preventDefault();
        event.target.click();
      }
      return;
    }
    if (key === undefined) return;
    event.preventDefault();
    this.page.keyTyped();
    if (this.page.run() === null) return;
    this.press(key, 'keyboard');
  }

  // A key of the screen (the key bar, a tap on the monitor) went down: it comes
  // up with `up`, once the program has had the time to see it.
  tap(code) {
    const key = this.table.get(code);
    const run = this.page.run();
    if (key === undefined || run === null) return () => {};
    this.release(key);
    const tap = {run, frames: run.exports.vistador_frames_drawn(), since: performance.now(), timer: null};
    this.press(key, tap);
    return () => this.releaseTap(key, tap);
  }

  releaseTap(key, tap) {
    if (this.held.get(key) !== tap) return;
    const run = this.page.run();
    const waited = performance.now() - tap.since;
    const seen = run !== tap.run || run.ended ||
        (waited >= SHORTEST_TAP_MS &&
         (run.exports.vistador_frames_drawn() >= tap.frames + 2 || run.waiting?.kind === 'halt')) ||
        waited >= LONGEST_TAP_WAIT_MS;
    if (seen) {
      this.release(key);
    } else {
      clearTimeout(tap.timer);
      tap.timer = setTimeout(() => this.releaseTap(key, tap), SHORTEST_TAP_MS / 2);
    }
  }
}
