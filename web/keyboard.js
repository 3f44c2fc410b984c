// The PC's keyboard on the page: the keys typed, the on-screen key bar and taps
// on the monitor, all through the keyboard's one table of keys (the window's too)
// to the program's keyboard interrupt. A tap is held on the program's side as
// long as the program needs to see it (station.js).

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
  // `page.link()` is the program's side keys go to, null while no run takes
  // them; `page.toggleFullscreen()` for Alt+Enter; `page.runAgain()` for Space and
  // Enter, true when it ran the program again (it had ended).
  constructor(page) {
    this.page = page;
    this.table = new Map();  // KeyboardEvent.code -> the keyboard table's key
    this.held = new Map();   // key -> 'keyboard' | 'screen'
    this.enterSwallowed = false;
  }

  // The table's keys by the names the browser gives their places, in its order.
  learn(codes) {
    codes.forEach((code, key) => this.table.set(code, key));
  }

  press(key, how) {
    const link = this.page.link();
    if (link === null) return;
    this.held.set(key, how);
    if (how === 'keyboard') link.key(key, true);
    else link.tap(key);
  }

  release(key) {
    if (!this.held.has(key)) return;
    this.held.delete(key);
    const link = this.page.link();
    if (link !== null) link.key(key, false);
  }

  // Every key the program was given as down comes up: the focus moved, the page
  // lost the keyboard, or a new run begins.
  releaseAll() {
    for (const key of [...this.held.keys()]) this.release(key);
    this.enterSwallowed = false;
  }

  // A new run starts with no key down, and says nothing to the old one.
  forget() {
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
    if ((event.code === 'Space' || enter) && !event.repeat && this.page.runAgain()) {
      event.preventDefault();
      return;
    }
    if (key === undefined) return;
    event.preventDefault();
    this.press(key, 'keyboard');
  }

  // A key of the screen (the key bar, a tap on the monitor) went down: it comes
  // up with `up`, once the program has had the time to see it.
  tap(code) {
    const key = this.table.get(code);
    if (key === undefined || this.page.link() === null) return () => {};
    this.held.delete(key);
    this.press(key, 'screen');
    return () => {
      if (this.held.get(key) !== 'screen') return;
      this.held.delete(key);
      this.page.link().tapUp(key);
    };
  }
}
