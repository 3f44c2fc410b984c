// The page's shell: runs the program's WebAssembly module on the browser's one
// thread, shows the PC's monitor on a canvas, feeds it the keyboard (typed, on
// the screen, or a tap on the monitor), gives it files as DOS files, converts
// the user's images with the converter's module, and shares a pair by link.
//
// The last choice wins: each choice (files, the sample, an option, a link) takes
// the next number, and work begun for an older one is dropped where it stands.

import {Keyboard} from './keyboard.js';
import {MONITOR_HEIGHT, MONITOR_WIDTH, Monitor} from './monitor.js';
import {baseOf, Converter, decodeImage, dosName, LARGEST_FILE_BYTES, sortFiles} from './own-pictures.js';
import {Run} from './run.js';
import {LinkError, pairFragment, pairFromFragment} from './share-link.js';

const byId = id => document.getElementById(id);
const elements = {
  screen: byId('screen'),
  pictureBox: byId('picture-box'),
  monitor: byId('monitor'),
  loading: byId('loading'),
  screenNote: byId('screen-note'),
  keyBar: byId('key-bar'),
  top: byId('top'),
  controls: byId('controls'),
  message: byId('message'),
  console: byId('console'),
  files: byId('files'),
  fullscreen: byId('fullscreen'),
  restart: byId('restart'),
  share: byId('share'),
  scaling: byId('scaling'),
  options: {fit: byId('fit'), tile: byId('tile'), dither: byId('dither')},
  converted: byId('converted'),
  preview: byId('preview'),
  downloadVga: byId('download-vga'),
  downloadPal: byId('download-pal'),
};

function say(text, problem = false) {
  elements.message.textContent = text;
  elements.message.classList.toggle('problem', problem);
}

async function fetchBytes(name) {
  const response = await fetch(name);
  if (!response.ok) throw new Error(`${name}: ${response.status} ${response.statusText}`);
  return new Uint8Array(await response.arrayBuffer());
}

let programModule = null;
let sampleFiles = null;
let run = null;
let choice = 0;
let lastImage = null;  // {file, image}: the image last chosen, for a change of option
let shownPair = null;  // {name, vga, pal} of the run on show, for its link
const converter = new Converter(fetchBytes);

function newChoice() {
  return ++choice;
}

// ---- Scaling --------------------------------------------------------------

const SCALINGS = {automatic: 'automatic', sharp: 'sharp', fill: 'fill'};
let scaling = SCALINGS[localStorage.getItem('vistador.scaling')] || 'automatic';

function showScaling() {
  elements.scaling.textContent = `Pixels: ${scaling}`;
}

// ---- The monitor and its run ------------------------------------------------

const monitor = new Monitor(elements.monitor, elements.pictureBox, () => scaling);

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
  get drawnFrames() {
    return monitor.drawings;
  },
  get layout() {
    return monitor.shown;
  },
  // ms of the page's own work so far: the program's runs and the monitor's drawings.
  get busy() {
    return monitor.busy + (run ? run.busy : 0);
  },
  get heldKeys() {
    return keyboard.held.size;
  },
  framesDrawn: () => (run && run.exports ? run.exports.vistador_frames_drawn() : 0),
  videoMode: () => (run && run.exports ? run.exports.vistador_video_mode() : -1),
  freezeAfter: (frame) => run && run.exports.vistador_freeze_after(frame),
  unfreeze: () => {
    if (run && run.waiting && run.waiting.kind === 'freeze') run.resume();
  },
  // The pair on show, for its link: {name, vga, pal} (the files in base64).
  pairOnShow() {
    const base64 = bytes => btoa(String.fromCharCode(...bytes));
    return shownPair && {name: shownPair.name, vga: base64(shownPair.vga), pal: base64(shownPair.pal)};
  },
  introDrawnAt: null,  // ms from the page's start to the intro's first showing
  runs: 0,
  lastConversion: null,
  lastLink: null,
};
window.vistador = hooks;

monitor.onDrawn = drawn => {
  if (hooks.introDrawnAt === null && drawn.output.includes('Press Space to continue.')) {
    hooks.introDrawnAt = performance.now();
    elements.loading.hidden = true;
    registerServiceWorker();
  }
};

const runPage = {
  onEnd(ended) {
    if (ended === run && ended.status !== null) say(`The program ended with status ${ended.status}.`);
  },
  onOutput(writer) {
    if (writer === run) elements.console.textContent = writer.output;
  },
  onChange(changed) {
    monitor.changed(changed);
  },
  onFault(error) {
    say(`The program stopped: ${error.message}`, true);
  },
};

function startRun(files, args, pair) {
  if (run !== null) run.abandon();
  elements.console.textContent = '';
  keyboard.forget();
  hooks.runs++;
  run = new Run(programModule, files, args, runPage);
  shownPair = pair;
  elements.share.disabled = pair === null;
  monitor.show(run);
  const started = run;
  return started.start().then(() => {
    if (keyboard.table.size === 0 && started.exports) keyboard.learn(started.exports);
  });
}

function runSample() {
  return startRun(new Map(sampleFiles), ['jupiter'],
                  {name: 'jupiter', vga: sampleFiles.get('jupiter.vga'), pal: sampleFiles.get('jupiter.pal')});
}

// The address keeps a link only while its picture is on show.
function forgetLink() {
  if (location.hash !== '') history.replaceState(null, '', location.pathname + location.search);
}

// ---- The keyboard, the key bar and taps ---------------------------------------

let keysTyped = false;
const coarsePointer = window.matchMedia('(pointer: coarse)');
const keyboardLock = !!(navigator.keyboard && navigator.keyboard.lock);

const keyboard = new Keyboard({
  run: () => run,
  toggleFullscreen,
  keyTyped() {
    if (keysTyped) return;
    keysTyped = true;
    showKeyBar();
  },
});

// The key bar is there for touch screens, until a key is typed, and in full
// screen where the browser keeps Esc for itself.
function showKeyBar() {
  const fullscreen = document.fullscreenElement === elements.screen;
  const shown = coarsePointer.matches || !keysTyped || (fullscreen && !keyboardLock);
  document.body.classList.toggle('keys-hidden', !shown);
  monitor.requestDraw();
}

function holdOnPress(element, code) {
  element.addEventListener('pointerdown', event => {
    if (!event.isPrimary || event.button > 0) return;
    event.preventDefault();  // no focus, no text selection, no compatibility mouse events
    const up = keyboard.tap(code);
    const release = () => {
      element.removeEventListener('pointerup', release);
      element.removeEventListener('pointercancel', release);
      up();
    };
    element.addEventListener('pointerup', release);
    element.addEventListener('pointercancel', release);
  });
}

for (const button of elements.keyBar.querySelectorAll('button[data-key]')) {
  holdOnPress(button, button.dataset.key);
  // Worked from the keyboard or by a screen reader: a tap.
  button.addEventListener('click', event => {
    if (event.detail === 0) keyboard.tap(button.dataset.key)();
  });
}
// A tap on the monitor is Space: it ends the intro.
holdOnPress(elements.pictureBox, 'Space');
elements.screen.addEventListener('contextmenu', event => event.preventDefault());

window.addEventListener('keydown', event => keyboard.onKey(event));
window.addEventListener('keyup', event => keyboard.onKey(event));
window.addEventListener('blur', () => keyboard.releaseAll());
// The focus moving (a click, a tap on a control) lets go of every key.
document.addEventListener('focusin', () => keyboard.releaseAll());
// A control clicked with a pointer does not keep the keyboard: the next Space
// is the program's, not the control's.
document.addEventListener('click', event => {
  if (event.detail === 0 || !(event.target instanceof Element)) return;
  if (event.target.closest('button, input, label, a') === null) return;
  setTimeout(() => {
    const focused = document.activeElement;
    if (focused instanceof HTMLElement && focused !== document.body && focused.closest('#view')) focused.blur();
  }, 0);
}, true);
document.addEventListener('visibilitychange', () => {
  if (document.hidden) {
    keyboard.releaseAll();
    if (run !== null) run.pageHidden();
  } else if (run !== null) {
    run.schedule();
  }
});

// ---- Full screen ------------------------------------------------------------

let noteTimer = null;

function noteOnScreen(text) {
  elements.screenNote.textContent = text;
  elements.screenNote.hidden = false;
  clearTimeout(noteTimer);
  noteTimer = setTimeout(() => (elements.screenNote.hidden = true), 4000);
}

async function toggleFullscreen() {
  if (document.fullscreenElement) {
    document.exitFullscreen();
    return;
  }
  try {
    await elements.screen.requestFullscreen({navigationUI: 'hide'});
  } catch (error) {
    say('The browser refused full screen.', true);
    return;
  }
  if (keyboardLock) {
    try {
      await navigator.keyboard.lock(['Escape']);
      noteOnScreen('Esc is the program’s: hold Esc to leave full screen.');
      return;
    } catch (error) {
      // the browser keeps Esc after all: the key bar has one
    }
  }
  noteOnScreen('Esc leaves full screen here: the Esc below is the program’s.');
  if (screen.orientation && screen.orientation.lock) screen.orientation.lock('landscape').catch(() => {});
}

document.addEventListener('fullscreenchange', () => {
  if (!document.fullscreenElement && keyboardLock) navigator.keyboard.unlock();
  showKeyBar();
});

// ---- Own pictures -------------------------------------------------------------

function ignoredNote(names) {
  if (names.length === 0) return '';
  return ` Not used: ${names.join(', ')} (one pair or one image at a time).`;
}

async function takeFiles(list) {
  const files = [...list];
  if (files.length === 0) return;
  const mine = newChoice();
  forgetLink();
  const large = files.find(file => file.size > LARGEST_FILE_BYTES);
  if (large) {
    // In decimal megabytes, as every size the project gives.
    say(`${large.name} is too large (${(large.size / 1e6).toFixed(1)} MB); the page takes files up to ` +
        `${(LARGEST_FILE_BYTES / 1e6).toFixed(1)} MB.`, true);
    return;
  }
  const {pair, image, ignored} = sortFiles(files);
  if (pair !== null) await runPair(mine, pair, ignoredNote(ignored));
  else await convertAndRun(mine, image, null, ignoredNote(ignored));
}

// A .vga and its .pal, as if typed on the program's command line: the base name
// from the picture (or the palette, when it came alone).
async function runPair(mine, pairFiles, note) {
  const base = baseOf((pairFiles.find(file => /\.vga$/i.test(file.name)) || pairFiles[0]).name);
  const files = new Map();
  for (const file of pairFiles) {
    const bytes = new Uint8Array(await file.arrayBuffer());
    if (mine !== choice) return;
    files.set(base + file.name.slice(base.length).toLowerCase(), bytes);
  }
  lastImage = null;
  elements.converted.hidden = true;
  say(`Running the program on ${base}.${note}`, note !== '');
  const vga = files.get(`${base}.vga`), pal = files.get(`${base}.pal`);
  const whole = vga && pal && /^[A-Za-z0-9_-]{1,8}$/.test(base);
  await startRun(files, [base], whole ? {name: base, vga, pal} : null);
}

// An image (or the last one again, already decoded, for a change of option)
// converted with the options as they are now, then run.
async function convertAndRun(mine, file, decoded, note = '') {
  say(`Converting ${file.name}…`);
  let image = decoded, pair;
  try {
    if (image === null) image = await decodeImage(file);
    if (mine !== choice) return;
    pair = await converter.convert(image, Converter.flags(currentOptions()));
  } catch (error) {
    if (mine === choice) say(error.message, true);
    return;
  }
  if (mine !== choice) return;
  lastImage = {file, image};
  hooks.lastConversion = {image, pair};
  const base = dosName(file.name);
  showConverted(base, pair);
  say(`Converted ${file.name}: running the program on ${base}.${note}`, note !== '');
  await startRun(new Map([[`${base}.vga`, pair.vga], [`${base}.pal`, pair.pal]]), [base],
                 {name: base, vga: pair.vga, pal: pair.pal});
}

function currentOptions() {
  return Object.fromEntries(Object.entries(elements.options).map(([name, box]) => [name, box.checked]));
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

// ---- The share link -------------------------------------------------------------

async function copyLink() {
  if (shownPair === null) return;
  const pair = shownPair;
  const url = location.href.replace(/#.*$/, '') + await pairFragment(pair.name, pair.vga, pair.pal);
  if (pair !== shownPair) return;
  history.replaceState(null, '', url);
  hooks.lastLink = url;
  try {
    await navigator.clipboard.writeText(url);
    say(`Link copied (${url.length} characters): it opens this page on ${pair.name}.`);
  } catch (error) {
    say(`The link is in the address bar (${url.length} characters): it opens this page on ${pair.name}.`);
  }
}

// The pair of the address's link, or the sample when it holds none; a damaged
// link gets a message, and the sample.
async function runFromAddress() {
  const mine = newChoice();
  let linked = null;
  try {
    linked = await pairFromFragment(location.hash);
  } catch (error) {
    if (!(error instanceof LinkError)) throw error;
    if (mine !== choice) return;
    say('This link’s picture is damaged or cut short: here is the sample instead.', true);
    forgetLink();
    await runSample();
    return;
  }
  if (mine !== choice) return;
  if (linked === null) {
    await runSample();
    return;
  }
  lastImage = null;
  elements.converted.hidden = true;
  say(`Running the program on ${linked.name}, from the link.`);
  await startRun(new Map([[`${linked.name}.vga`, linked.picture], [`${linked.name}.pal`, linked.palette]]),
                 [linked.name], {name: linked.name, vga: linked.picture, pal: linked.palette});
}

// ---- Layout -------------------------------------------------------------------

// What stands above the monitor, and under it where the controls come under
// it: the monitor's box takes the rest of the screen's height.
function measureChrome() {
  const screenTop = elements.screen.getBoundingClientRect().top + window.scrollY;
  const panelBeside = elements.controls.getBoundingClientRect().left >=
                      elements.screen.getBoundingClientRect().right;
  const under = panelBeside ? 0 : elements.controls.offsetHeight + 8;
  document.documentElement.style.setProperty('--chrome', `${Math.ceil(screenTop + under + 8)}px`);
}

new ResizeObserver(() => {
  measureChrome();
  monitor.moved();
}).observe(elements.pictureBox);
new ResizeObserver(measureChrome).observe(elements.top);
new ResizeObserver(measureChrome).observe(elements.controls);
window.addEventListener('resize', () => monitor.moved());
coarsePointer.addEventListener('change', showKeyBar);

// ---- Offline ------------------------------------------------------------------

let serviceWorkerAsked = false;

// Once the intro is on show: after one visit the page opens and runs offline.
function registerServiceWorker() {
  if (serviceWorkerAsked || !('serviceWorker' in navigator)) return;
  serviceWorkerAsked = true;
  const hadController = navigator.serviceWorker.controller !== null;
  navigator.serviceWorker.addEventListener('controllerchange', () => {
    if (hadController) say('This page has been updated: reload it for the new version.');
  });
  navigator.serviceWorker.register('sw.js').catch(() => {});
}

// ---- Start --------------------------------------------------------------------

function wire() {
  // A phone's browser without full screen for a page (an iPhone's): the page
  // installed on the home screen opens in full screen instead.
  elements.fullscreen.hidden = !document.fullscreenEnabled;
  elements.fullscreen.addEventListener('click', toggleFullscreen);
  elements.restart.addEventListener('click', () => {
    if (programModule === null) return;
    newChoice();
    forgetLink();
    lastImage = null;
    say('');
    runSample();
  });
  elements.share.addEventListener('click', copyLink);
  elements.scaling.addEventListener('click', () => {
    const order = Object.keys(SCALINGS);
    scaling = order[(order.indexOf(scaling) + 1) % order.length];
    localStorage.setItem('vistador.scaling', scaling);
    showScaling();
    monitor.requestDraw();
  });
  for (const box of Object.values(elements.options)) {
    box.addEventListener('change', () => {
      if (lastImage === null || programModule === null) return;
      forgetLink();
      convertAndRun(newChoice(), lastImage.file, lastImage.image);
    });
  }
  elements.files.addEventListener('change', () => {
    if (programModule !== null) takeFiles(elements.files.files);
    elements.files.value = '';
  });
  document.body.addEventListener('dragover', event => {
    event.preventDefault();
    elements.screen.classList.add('dropping');
  });
  document.body.addEventListener('dragleave', () => elements.screen.classList.remove('dropping'));
  document.body.addEventListener('drop', event => {
    event.preventDefault();
    elements.screen.classList.remove('dropping');
    if (programModule !== null) takeFiles(event.dataTransfer.files);
  });
  window.addEventListener('hashchange', () => {
    if (programModule !== null) runFromAddress();
  });
}

function cannotStart(text) {
  elements.loading.textContent = text;
  elements.loading.classList.add('problem');
  say(text, true);
}

async function start() {
  showScaling();
  showKeyBar();
  measureChrome();
  wire();
  if (location.protocol === 'file:') return;  // the page's own script has said why
  try {
    // Bytes, not a stream: a server that calls the .wasm something else than
    // application/wasm serves it just as well.
    const [wasm, picture, palette] = await Promise.all(
        [fetchBytes('vistador.wasm'), fetchBytes('jupiter.vga'), fetchBytes('jupiter.pal')]);
    programModule = await WebAssembly.compile(wasm);
    sampleFiles = new Map([['jupiter.vga', picture], ['jupiter.pal', palette]]);
  } catch (error) {
    cannotStart(`The page could not load the program: ${error.message}`);
    return;
  }
  await runFromAddress();
}

// The canvas starts at the monitor's own size until the first drawing.
elements.monitor.width = MONITOR_WIDTH;
elements.monitor.height = MONITOR_HEIGHT;
start();
