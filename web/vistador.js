// The page's shell: runs the program's WebAssembly module on the program's side
// (a worker of its own that draws on the monitor's canvas, where the browser
// lets it: program-link.js), lays out the PC's monitor, feeds it the keyboard
// (typed, on the screen, or a tap on the monitor), gives it files as DOS files,
// converts the user's images with the converter's module, and shares a pair by
// link.
//
// The last choice wins: each choice (files, the sample, an option, a link)
// aborts the one before, and work begun for an older one is dropped where it
// stands.

import {Keyboard} from './keyboard.js';
import {MONITOR_HEIGHT, MONITOR_WIDTH, Monitor} from './monitor.js';
import {keepOffline} from './offline.js';
import {cannotRead, sortFiles, tooLargeFile} from './own-pictures.js';
import {
  baseOf, dosName, fileName, filesOf, isDosName, isPicture, paletteName, pictureName, programBase,
} from './pair.js';
import {PictureJobs} from './picture-jobs.js';
import {ProgramLink} from './program-link.js';
import {LinkError, pairFragment, pairFromFragment} from './share-link.js';
import {remember, remembered} from './site-storage.js';

const SAMPLE = 'jupiter';
// The choices of the picture's size, and what the button says of each.
const SCALINGS = {fit: 'Size: fit', sharp: 'Size: sharp pixels'};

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
  again: byId('again'),
  sample: byId('sample'),
  ended: byId('ended'),
  endedText: byId('ended-text'),
  runAgain: byId('run-again'),
  monitorText: byId('monitor-text'),
  share: byId('share'),
  scaling: byId('scaling'),
  options: {fit: byId('fit'), tile: byId('tile'), dither: byId('dither')},
  converted: byId('converted'),
  preview: byId('preview'),
  convertedTitle: byId('converted-title'),
  downloadVga: byId('download-vga'),
  downloadPal: byId('download-pal'),
  siteNote: byId('site-note'),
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

// What changes while the page is open.
const state = {
  programModule: null,  // the program's module, compiled once loaded
  sample: null,         // the sample's pair {name, vga, pal}
  running: false,       // a run was started: keys go to it
  output: '',           // the run's console text
  choice: new AbortController(),  // the latest choice's: aborted when the next comes
  lastImage: null,      // {file, key}: the image last chosen, for a change of option
  images: 0,            // images chosen so far: the picture worker's key for the last
  shownPair: null,      // {name, vga, pal} of the run on show, for its link
  scaling: Object.hasOwn(SCALINGS, remembered('vistador.scaling')) ? remembered('vistador.scaling') : 'fit',
  last: null,           // the run on show as it was started {files, args, pair}, to run again
  ended: false,         // the run on show has ended: Space, Enter or a tap runs it again
  spoken: '',           // the console text already given to the screen reader
  noteTimer: null,      // hides the note on the screen
  serviceWorkerAsked: false,
};

// ?worker=off keeps the program and the images' work on the page's thread,
// ?gpu=off keeps the picture to the composer: the ways a browser without them
// goes; ?gpu=software draws with the GPU even where it is a software renderer (to
// measure what that costs).
const asked = new URLSearchParams(location.search);
const pictures = new PictureJobs(fetchBytes, asked.get('worker') !== 'off');
// Where the GPU turned out to be a software renderer, the page does not ask again
// for a week: asking costs the load a WebGL context's start.
const SOFTWARE_GPU = 'vistador.software-gpu';
const WEEK_MS = 7 * 24 * 3600 * 1000;
function softwareGpuKnown() {
  return Date.now() - Number(remembered(SOFTWARE_GPU) || 0) < WEEK_MS;
}
// The canvas starts at the monitor's own size until the first drawing.
elements.monitor.width = MONITOR_WIDTH;
elements.monitor.height = MONITOR_HEIGHT;
const link = new ProgramLink(elements.monitor, {
  onKeys: codes => keyboard.learn(codes),
  onOutput(text) {
    state.output = text;
    elements.console.textContent = text;
    speak(text);
  },
  onEnd(status) {
    if (status !== null) say(`The program ended with status ${status}.`);
    showEnded(status);
  },
  onFault(error) {
    say(`The program stopped: ${error.message}`, true);
  },
  onIntro: introShown,
  onSoftwareGpu: () => remember(SOFTWARE_GPU, String(Date.now())),
}, {worker: asked.get('worker') !== 'off' && location.protocol !== 'file:',
    gpu: asked.get('gpu') || (softwareGpuKnown() ? 'off' : 'on')});
const monitor = new Monitor(elements.monitor, elements.pictureBox, () => state.scaling,
                            (width, height) => link.layout(width, height));
const coarsePointer = window.matchMedia('(pointer: coarse)');
const keyboardLock = !!(navigator.keyboard && navigator.keyboard.lock);

// A new choice: what is still under way for the one before stops at its next
// look at its signal.
function newChoice() {
  state.choice.abort();
  state.choice = new AbortController();
  return state.choice.signal;
}

// ---- Scaling --------------------------------------------------------------

function showScaling() {
  elements.scaling.textContent = SCALINGS[state.scaling];
}

function nextScaling() {
  const order = Object.keys(SCALINGS);
  state.scaling = order[(order.indexOf(state.scaling) + 1) % order.length];
  remember('vistador.scaling', state.scaling);
  showScaling();
  monitor.moved();
}

// ---- The monitor and its run ------------------------------------------------

// For tests and the measurements: the state of the run as the program's side
// last told it (each look asks for a fresh word), a hold after a frame, and
// questions for the program's side.
const hooks = {
  get status() {
    return link.current().status;
  },
  get ended() {
    return link.current().ended;
  },
  get frozen() {
    return link.current().waitingFor === 'freeze';
  },
  get waitingFor() {
    return link.current().waitingFor;
  },
  get resumes() {
    return link.current().resumes;
  },
  get consoleText() {
    return state.output;
  },
  get drawnFrames() {
    return link.current().drawings;
  },
  get layout() {
    return monitor.shown;
  },
  // Where the program runs ('worker' or 'page') and how its picture is drawn
  // ('gpu' or '2d'), and the canvas's size as drawn.
  get programIn() {
    return link.inWorker ? 'worker' : 'page';
  },
  get drawer() {
    return link.current().drawer;
  },
  get canvasSize() {
    return link.current().canvas;
  },
  // ms of the program's side's work so far: the program's runs and the monitor's drawings.
  get busy() {
    return link.current().busy;
  },
  get heldKeys() {
    return keyboard.held.size;
  },
  framesDrawn: () => link.current().framesDrawn,
  videoMode: () => link.current().videoMode,
  freezeAfter: frame => link.freezeAfter(frame),
  unfreeze: () => link.unfreeze(),
  // Questions for the program's side: the canvas's pixels ({width, height,
  // pixels}), a drawing of the module's composer at a size, the rows that change
  // first within some milliseconds, the GPU's picture against the composer's.
  settled: () => link.settled().then(() => true),
  // The state as it is now, for a look that must not be a moment late.
  fresh: () => link.refresh().then(() => true),
  readCanvas: () => link.ask('canvas'),
  readDrawing: (width, height) => link.ask('drawing', width, height),
  canvasChange: milliseconds => link.ask('canvas-change', milliseconds),
  againstComposer: sizes => link.ask('against-composer', sizes),
  // The page's own timing since the last ask: {keys, frames}, ms each (station.js).
  timings: () => link.ask('timings'),
  // The scan bytes the program took at port 60h since its run began.
  keyboardBytes: () => link.ask('keyboard-bytes'),
  // The pair on show, for its link: {name, vga, pal} (the files in base64).
  pairOnShow() {
    const base64 = bytes => btoa(String.fromCharCode(...bytes));
    const pair = state.shownPair;
    return pair && {name: pair.name, vga: base64(pair.vga), pal: base64(pair.pal)};
  },
  introDrawnAt: null,  // ms from the page's start to the intro's first showing
  runs: 0,
  lastConversion: null,
  lastLink: null,
  // Where the user's images are decoded and converted: 'worker' or 'page'.
  get picturesIn() {
    return pictures.inWorker ? 'worker' : 'page';
  },
};
window.vistador = hooks;

// The intro's first showing: the loading sign goes, and the page can work offline.
function introShown() {
  if (hooks.introDrawnAt !== null) return;
  hooks.introDrawnAt = performance.now();
  elements.loading.hidden = true;
  registerServiceWorker();
}

function startRun(files, args, pair) {
  elements.console.textContent = state.output = state.spoken = '';
  keyboard.forget();
  hooks.runs++;
  state.running = true;
  state.ended = false;
  elements.ended.hidden = true;
  state.last = {files, args, pair};
  state.shownPair = pair;
  elements.share.disabled = pair === null;
  return link.start(files, args);
}

// The run on show once more, from its start: the sample, an own picture, a
// dropped pair or a linked one, as it was started.
function runAgain() {
  if (state.last === null) return runSample();
  newChoice();
  say('');
  const {files, args, pair} = state.last;
  return startRun(files, args, pair);
}

// The program has ended (Esc, an error, a missing file): the monitor says how to
// run it again.
function showEnded(status) {
  state.ended = true;
  const how = coarsePointer.matches ? 'Space, Enter or a tap' : 'Space, Enter or a click on the monitor';
  elements.endedText.textContent =
      `The program has ended${status ? ` with status ${status}` : ''}. ${how} runs it again.`;
  elements.ended.hidden = false;
}

// What the program says, given to the screen reader as it comes: its intro's
// lines, "Press Space to continue.", its closing line.
function speak(text) {
  const added = text.slice(state.spoken.length).trim();
  state.spoken = text;
  if (added !== '') elements.monitorText.textContent = added;
}

function runSample() {
  return startRun(filesOf(state.sample), [state.sample.name], state.sample);
}

// The address keeps a link only while its picture is on show.
function forgetLink() {
  if (location.hash !== '') history.replaceState(null, '', location.pathname + location.search);
}

// ---- The keyboard, the key bar and taps ---------------------------------------

const keyboard = new Keyboard({
  link: () => (state.running && !state.ended ? link : null),
  toggleFullscreen,
  // Once the program has ended, Space and Enter run it again.
  runAgain: () => state.ended && (runAgain(), true),
});

// A key of the key bar is down while it is pressed; once the program has
// ended, its Space runs it again.
function holdOnPress(element, code) {
  element.addEventListener('pointerdown', event => {
    if (!event.isPrimary || event.button > 0) return;
    event.preventDefault();  // no focus, no text selection, no compatibility mouse events
    if (state.ended) {
      if (code === 'Space') runAgain();
      return;
    }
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

// A tap on the monitor (short, and nearly where it began) is Space, or runs the
// program again once it has ended; a swipe that starts there scrolls the page.
const TAP_MS = 500;
const TAP_SLOP_PX = 12;
function tapsOnMonitor(element) {
  let down = null;
  element.addEventListener('pointerdown', event => {
    if (!event.isPrimary || event.button > 0 || event.target.closest('button')) return;
    down = {x: event.clientX, y: event.clientY, at: performance.now()};
  });
  element.addEventListener('pointermove', event => {
    if (down !== null && Math.hypot(event.clientX - down.x, event.clientY - down.y) > TAP_SLOP_PX) down = null;
  });
  element.addEventListener('pointercancel', () => (down = null));
  element.addEventListener('pointerup', event => {
    const tapped = down !== null && event.isPrimary && performance.now() - down.at < TAP_MS;
    down = null;
    if (!tapped) return;
    if (state.ended) runAgain();
    else keyboard.tap('Space')();
  });
}

// A control clicked with a pointer does not keep the keyboard: the next Space
// is the program's, not the control's.
function giveBackKeyboard(event) {
  if (event.detail === 0 || !(event.target instanceof Element)) return;
  if (event.target.closest('button, input, label, a') === null) return;
  setTimeout(() => {
    const focused = document.activeElement;
    if (focused instanceof HTMLElement && focused !== document.body && focused.closest('#view')) focused.blur();
  }, 0);
}

function visibilityChanged() {
  if (document.hidden) keyboard.releaseAll();
  link.hidden(document.hidden);
}

// ---- Full screen ------------------------------------------------------------

// The key bar is always there, so that nothing that comes or goes moves the
// picture; in full screen it floats over the black beside it.
function showKeyBar() {
  monitor.moved();
}

function noteOnScreen(text) {
  elements.screenNote.textContent = text;
  elements.screenNote.hidden = false;
  clearTimeout(state.noteTimer);
  state.noteTimer = setTimeout(() => (elements.screenNote.hidden = true), 4000);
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
  if (coarsePointer.matches) {
    // A touch screen has no Esc key: the key bar's is the program's.
    noteOnScreen('The Esc on the screen is the program’s; the browser’s back leaves full screen.');
  } else if (keyboardLock) {
    try {
      await navigator.keyboard.lock(['Escape']);
      noteOnScreen('Esc is the program’s: hold Esc to leave full screen.');
      return;
    } catch (error) {
      noteOnScreen('Esc leaves full screen here: the Esc on the screen is the program’s.');
    }
  } else {
    noteOnScreen('Esc leaves full screen here: the Esc on the screen is the program’s.');
  }
  if (screen.orientation && screen.orientation.lock) screen.orientation.lock('landscape').catch(() => {});
}

function fullscreenChanged() {
  if (!document.fullscreenElement && keyboardLock) navigator.keyboard.unlock();
  showKeyBar();
}

// ---- Own pictures -------------------------------------------------------------

function ignoredNote(names) {
  if (names.length === 0) return '';
  return ` Not used: ${names.join(', ')} (one pair or one image at a time).`;
}

// Whatever stopped a choice, said; an aborted choice's reason is not the
// visitor's business.
function failed(error) {
  if (error && error.name === 'AbortError') return;
  say(error && error.message ? error.message : `Something went wrong: ${error}`, true);
}

// The note of the files left out stays even when the program ends at once (a
// missing partner), after the program's own words.
function keepNote(signal, note) {
  const shown = elements.message.textContent;
  if (note !== '' && !signal.aborted && !shown.endsWith(note)) say(shown + note, true);
}

async function takeFiles(list) {
  const files = [...list];
  if (files.length === 0) return;
  const signal = newChoice();
  forgetLink();
  const {pair, image, ignored} = sortFiles(files);
  const large = (pair || [image]).map(tooLargeFile).find(text => text !== null);
  if (large) {
    say(large + ignoredNote(ignored), true);
    return;
  }
  if (pair !== null) await runPair(signal, pair, ignoredNote(ignored));
  else await convertAndRun(signal, image, ignoredNote(ignored));
}

// A .vga and its .pal, as if typed on the program's command line: the base name
// from the picture (or the palette, when it came alone), cut where it is longer
// than the program takes.
async function runPair(signal, pairFiles, note) {
  const base = programBase(baseOf((pairFiles.find(file => isPicture(file.name)) || pairFiles[0]).name));
  const files = new Map();
  for (const file of pairFiles) {
    let bytes;
    try {
      bytes = new Uint8Array(await file.arrayBuffer());
    } catch (error) {
      if (!signal.aborted) say(cannotRead(file.name, error).message + note, true);
      return;
    }
    if (signal.aborted) return;
    files.set(fileName(base, file.name), bytes);
  }
  state.lastImage = null;
  elements.converted.hidden = true;
  say(`Running the program on ${base}.${note}`, note !== '');
  const vga = files.get(pictureName(base)), pal = files.get(paletteName(base));
  const whole = vga && pal && isDosName(base);
  await startRun(files, [base], whole ? {name: base, vga, pal} : null);
  keepNote(signal, note);
}

// An image (or the last one again, for a change of option) decoded and
// converted in the picture worker with the options as they are now, then run.
async function convertAndRun(signal, file, note = '') {
  const key = state.lastImage !== null && state.lastImage.file === file ? state.lastImage.key : ++state.images;
  // The progress state: the stage and how far its decoding went.
  const progress = (stage, fraction) => {
    if (signal.aborted) return;
    const done = stage === 'decoding' && fraction > 0 ? ` ${Math.floor(fraction * 100)}%` : '';
    say(`${stage === 'decoding' ? 'Decoding' : 'Converting'} ${file.name}…${done}`);
    elements.message.setAttribute('aria-busy', 'true');
  };
  progress('converting', 0);
  let converted;
  try {
    converted = await pictures.convert(file, key, currentOptions(), signal, progress);
  } catch (error) {
    if (!signal.aborted) say(error.message + note, true);
    return;
  } finally {
    elements.message.removeAttribute('aria-busy');
  }
  if (signal.aborted) return;
  state.lastImage = {file, key};
  hooks.lastConversion = converted;
  const pair = {name: dosName(file.name), vga: converted.pair.vga, pal: converted.pair.pal};
  showConverted(pair, converted.pair);
  say(`Converted ${file.name}: running the program on ${pair.name}.${note}`, note !== '');
  await startRun(filesOf(pair), [pair.name], pair);
  keepNote(signal, note);
}

function currentOptions() {
  return Object.fromEntries(Object.entries(elements.options).map(([name, box]) => [name, box.checked]));
}

// The converted pair's preview (RGB, `side` x `side`) and its files to download.
function showConverted(pair, {preview, previewSide: side}) {
  const image = new ImageData(side, side);
  for (let i = 0; i < side * side; i++) {
    image.data.set(preview.subarray(i * 3, i * 3 + 3), i * 4);
    image.data[i * 4 + 3] = 255;
  }
  elements.preview.width = elements.preview.height = side;
  elements.preview.getContext('2d').putImageData(image, 0, 0);
  elements.preview.hidden = false;
  showDownloads(pair, 'Your picture, converted');
}

// The pair's files to download, for DOS too: a converted picture's, or a linked one's.
function showDownloads(pair, title) {
  for (const [link, name, bytes] of [[elements.downloadVga, pictureName(pair.name), pair.vga],
                                     [elements.downloadPal, paletteName(pair.name), pair.pal]]) {
    if (link.href) URL.revokeObjectURL(link.href);
    link.href = URL.createObjectURL(new Blob([bytes], {type: 'application/octet-stream'}));
    link.download = name;
    link.textContent = name;
  }
  elements.convertedTitle.textContent = title;
  elements.converted.hidden = false;
}

// ---- The share link -------------------------------------------------------------

async function copyLink() {
  const pair = state.shownPair;
  if (pair === null) return;
  const url = location.href.replace(/#.*$/, '') + await pairFragment(pair);
  if (pair !== state.shownPair) return;
  history.replaceState(null, '', url);
  hooks.lastLink = url;
  // The share sheet where the browser offers one (a phone's), the clipboard
  // elsewhere.
  if (navigator.share && (!navigator.canShare || navigator.canShare({url}))) {
    try {
      await navigator.share({title: `Vistador: ${pair.name}`, url});
      say(`Shared a link to this page on ${pair.name} (${url.length} characters).`);
      return;
    } catch (error) {
      if (error.name === 'AbortError') {
        say(`The link is in the address bar (${url.length} characters): it opens this page on ${pair.name}.`);
        return;
      }
      // no sheet after all: the clipboard
    }
  }
  try {
    await navigator.clipboard.writeText(url);
    say(`Link copied (${url.length} characters): it opens this page on ${pair.name}.`);
  } catch (error) {
    say(`The link is in the address bar (${url.length} characters): it opens this page on ${pair.name}.`);
  }
}

// What the last picture left on show (its message, preview and downloads) goes.
function clearPicture() {
  state.lastImage = null;
  elements.converted.hidden = true;
  say('');
}

// The pair of the address's link, or the sample when it holds none; a damaged
// link gets a message, and the sample.
async function runFromAddress() {
  const signal = newChoice();
  let linked = null;
  try {
    linked = await pairFromFragment(location.hash);
  } catch (error) {
    if (!(error instanceof LinkError)) throw error;
    if (signal.aborted) return;
    clearPicture();
    say(`${error.message}: here is the sample instead.`, true);
    forgetLink();
    await runSample();
    return;
  }
  if (signal.aborted) return;
  clearPicture();
  if (linked === null) {
    await runSample();
    return;
  }
  elements.preview.hidden = true;
  showDownloads(linked, 'The linked picture');
  say(`Running the program on ${linked.name}, from the link.`);
  await startRun(filesOf(linked), [linked.name], linked);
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

// ---- Offline ------------------------------------------------------------------

// Once the intro is on show: after one visit the page opens and runs offline.
function registerServiceWorker() {
  if (state.serviceWorkerAsked) return;
  state.serviceWorkerAsked = true;
  keepOffline(text => {
    elements.siteNote.textContent = text;
    elements.siteNote.hidden = false;
  });
}

// ---- Start --------------------------------------------------------------------

// Every listener of the page, wired once.
function wire() {
  // The keyboard, the key bar and taps.
  window.addEventListener('keydown', event => keyboard.onKey(event));
  window.addEventListener('keyup', event => keyboard.onKey(event));
  window.addEventListener('blur', () => keyboard.releaseAll());
  // The focus moving (a click, a tap on a control) lets go of every key.
  document.addEventListener('focusin', () => keyboard.releaseAll());
  document.addEventListener('click', giveBackKeyboard, true);
  document.addEventListener('visibilitychange', visibilityChanged);
  for (const button of elements.keyBar.querySelectorAll('button[data-key]')) {
    holdOnPress(button, button.dataset.key);
    // Worked from the keyboard or by a screen reader: a tap.
    button.addEventListener('click', event => {
      if (event.detail === 0) keyboard.tap(button.dataset.key)();
    });
  }
  // A tap on the monitor is Space: it ends the intro.
  tapsOnMonitor(elements.pictureBox);
  elements.screen.addEventListener('contextmenu', event => event.preventDefault());
  coarsePointer.addEventListener('change', showKeyBar);

  // The monitor, full screen and the layout.
  // A phone's browser without full screen for a page (an iPhone's): the page
  // installed on the home screen opens in full screen instead.
  elements.fullscreen.hidden = !document.fullscreenEnabled;
  elements.fullscreen.addEventListener('click', toggleFullscreen);
  document.addEventListener('fullscreenchange', fullscreenChanged);
  elements.scaling.addEventListener('click', nextScaling);
  new ResizeObserver(() => {
    measureChrome();
    monitor.moved();
  }).observe(elements.pictureBox);
  new ResizeObserver(measureChrome).observe(elements.top);
  new ResizeObserver(measureChrome).observe(elements.controls);
  window.addEventListener('resize', () => monitor.moved());

  // The choices: the sample again, files, an option, a link.
  // Run again: the run on show from its start; Sample: the sample, whatever was
  // on show.
  elements.again.addEventListener('click', () => {
    if (state.programModule !== null) runAgain();
  });
  elements.runAgain.addEventListener('click', () => {
    if (state.programModule !== null) runAgain();
  });
  elements.sample.addEventListener('click', () => {
    if (state.programModule === null) return;
    newChoice();
    forgetLink();
    clearPicture();
    runSample().catch(failed);
  });
  elements.share.textContent = navigator.share ? 'Share' : 'Copy link';
  elements.share.addEventListener('click', () => copyLink().catch(failed));
  for (const box of Object.values(elements.options)) {
    box.addEventListener('change', () => {
      if (state.lastImage === null || state.programModule === null) return;
      forgetLink();
      convertAndRun(newChoice(), state.lastImage.file).catch(failed);
    });
  }
  elements.files.addEventListener('change', () => {
    if (state.programModule !== null) takeFiles(elements.files.files).catch(failed);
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
    if (state.programModule !== null) takeFiles(event.dataTransfer.files).catch(failed);
  });
  window.addEventListener('hashchange', () => {
    if (state.programModule !== null) runFromAddress().catch(failed);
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
    const [wasm, vga, pal] = await Promise.all(
        [fetchBytes('vistador.wasm'), fetchBytes(pictureName(SAMPLE)), fetchBytes(paletteName(SAMPLE))]);
    state.programModule = await WebAssembly.compile(wasm);
    link.setModule(state.programModule);
    state.sample = {name: SAMPLE, vga, pal};
  } catch (error) {
    cannotStart(`The page could not load the program: ${error.message}`);
    return;
  }
  await runFromAddress();
}

start().catch(failed);
