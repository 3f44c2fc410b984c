// The page's Save control: a GIF of the zoom of the picture on show (the sample,
// an own picture, a dropped pair, a linked one), of a length and a size chosen,
// or a clip of it where the browser can encode one, made by the recorder's
// module (zoom-saving.js) with a bar of its progress and a way to stop; then a
// link to download it, and the share sheet where the browser shares files.

import {CLIP, clipEncoderConfig} from './clip-settings.js';
import {FRAMES_PER_SECOND, ZoomSaving} from './zoom-saving.js';

const byId = id => document.getElementById(id);

// `runOnShow()` gives the run on show as it was started ({files, args}, or
// null); `fetchBytes(name)` the site's files; `hooks` gets what the page's
// tests look at.
export function wireSaveControl({runOnShow, fetchBytes, hooks}) {
  const elements = {
    length: byId('save-length'), size: byId('save-size'), start: byId('save-gif'),
    clip: byId('save-clip'), stop: byId('save-stop'), progress: byId('save-progress'), note: byId('save-note'),
    download: byId('save-download'), share: byId('save-share'),
  };
  let compiled = null;
  const recorder = () => {
    if (compiled === null) {
      compiled = fetchBytes('vistador-record.wasm').then(bytes => WebAssembly.compile(bytes));
      compiled.catch(() => {
        compiled = null;  // asked again next time
      });
    }
    return compiled;
  };
  // The file last saved: {url, file}, its URL revoked when another saving begins.
  let saved = null;
  let asked = null;  // the saving under way: {base, seconds, kind, width, height}
  // The clip's encoder settings, null where the browser cannot encode it.
  let clipConfig = null;
  const status = {saving: false, saves: 0, url: null, frames: 0, milliseconds: 0, shared: false,
                  clipOffered: null, kind: null};

  function note(text, problem = false) {
    elements.note.textContent = text;
    elements.note.classList.toggle('problem', problem);
  }

  function showSaving(saving) {
    status.saving = saving;
    elements.start.disabled = elements.clip.disabled = saving;
    elements.stop.hidden = !saving;
    elements.progress.hidden = !saving;
  }

  function forgetSaved() {
    if (saved !== null) URL.revokeObjectURL(saved.url);
    saved = null;
    status.url = null;
    elements.download.hidden = elements.share.hidden = true;
    elements.download.removeAttribute('href');
  }

  const saving = new ZoomSaving(recorder, {
    onProgress(done, frames) {
      elements.progress.max = frames;
      elements.progress.value = done;
    },
    onDone({blob, frames, milliseconds}) {
      showSaving(false);
      const {base, seconds, kind, width, height} = asked;
      const name = `${base}-${seconds}s-${width}x${height}.${kind === 'clip' ? 'webm' : 'gif'}`;
      const file = new File([blob], name, {type: blob.type});
      saved = {url: URL.createObjectURL(file), file};
      Object.assign(status, {url: saved.url, frames, milliseconds, kind, saves: status.saves + 1});
      elements.download.href = saved.url;
      elements.download.download = name;
      elements.download.textContent =
          `Download the ${kind === 'clip' ? 'clip' : 'GIF'} (${(blob.size / 1e6).toFixed(1)} MB)`;
      elements.download.hidden = false;
      elements.share.hidden = !(navigator.canShare && navigator.canShare({files: [file]}));
      elements.share.textContent = kind === 'clip' ? 'Share the clip' : 'Share the GIF';
      note(`${name}: ${frames} frames, made in ${(milliseconds / 1000).toFixed(1)} s.`);
    },
    onFailed(message) {
      showSaving(false);
      note(`No ${asked.kind === 'clip' ? 'clip' : 'GIF'}: ${message}`, true);
    },
  });

  // A GIF at the size chosen, or the clip at its own.
  function start(kind) {
    const run = runOnShow();
    if (run === null || (kind === 'clip' && clipConfig === null)) return;
    forgetSaved();
    const seconds = Number(elements.length.value), scale = Number(elements.size.value);
    asked = {base: run.args[0].replace(/^.*\//, ''), seconds, kind,
             width: kind === 'clip' ? CLIP.width : 320 * scale, height: kind === 'clip' ? CLIP.height : 240 * scale};
    elements.progress.value = 0;
    elements.progress.max = seconds * FRAMES_PER_SECOND;
    showSaving(true);
    note(`Saving ${seconds} s of the zoom of ${asked.base} as a ${kind === 'clip' ? 'clip' : 'GIF'}…`);
    saving.start(run.files, run.args, seconds, kind === 'clip' ? {kind, config: clipConfig} : {kind, scale});
  }
  elements.start.addEventListener('click', () => start('gif'));
  elements.clip.addEventListener('click', () => start('clip'));
  // Where the browser has no encoder for the clip, the control says so.
  clipEncoderConfig().then(config => {
    clipConfig = config;
    status.clipOffered = config !== null;
    elements.clip.hidden = config === null;
    if (config === null && elements.note.textContent === '')
      note('This browser cannot encode a clip of the zoom: Save a GIF saves it as a GIF.');
  });
  elements.stop.addEventListener('click', () => {
    if (!saving.stop()) return;
    showSaving(false);
    note('Stopped: nothing was saved.');
  });
  elements.share.addEventListener('click', async () => {
    if (saved === null) return;
    try {
      await navigator.share({files: [saved.file], title: saved.file.name});
      status.shared = true;
    } catch (error) {
      if (error.name !== 'AbortError') note(`Not shared: ${error.message}`, true);
    }
  });
  hooks.saving = status;
}
