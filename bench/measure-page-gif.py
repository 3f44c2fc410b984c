#!/usr/bin/python3
"""The page's Save a GIF against the recorder, in Debian's headless Chromium and
Firefox ESR on the built site (make web): for 10 s of the sample's zoom (frames 1
to 350) at 320 x 240 and at 640 x 480, and the clip where the browser makes one,
the time from the click to the file in the page and the same frames' time on
the command line (vistador-record --gif or --video, on all cores and with one
job); and, while the page saves with the intro and then
the zoom on show, its main thread's busy time a second and for each saving
(Chromium) and the longest wait between two of its animation frames (both
browsers), against the same without a saving.

  measure-page-gif.py [SITE [RECORDER]]   (default build/web and build/vistador-record)
"""

import os
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests', 'web'))
import bidi  # noqa: E402
import devtools  # noqa: E402

SECONDS = 10
FRAMES = 35 * SECONDS
SAMPLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'assets', 'jupiter')
RUNS = 3

# The longest gap between two animation frames of the page's thread from now on.
WATCH_FRAMES = """(() => {
  const watch = window.frameWatch = {longest: 0, last: performance.now(), on: true};
  const step = time => {
    watch.longest = Math.max(watch.longest, time - watch.last);
    watch.last = time;
    if (watch.on) requestAnimationFrame(step);
  };
  requestAnimationFrame(step);
  return true;
})()"""


def recorder_seconds(recorder, scale, jobs):
    """The best of RUNS runs of the recorder's GIF of the same frames (its VP9
    clip for scale None), in seconds."""
    best = None
    with tempfile.TemporaryDirectory(prefix='vistador-gif-') as folder:
        for _ in range(RUNS):
            output = (['--video', os.path.join(folder, 'zoom.webm')] if scale is None else
                      ['--gif', os.path.join(folder, 'zoom.gif'), '--scale', str(scale)])
            command = [recorder, SAMPLE, '--from', '1', '--to', str(FRAMES), *output, '--force', '--quiet']
            if jobs is not None:
                command += ['--jobs', str(jobs)]
            start = time.monotonic()
            subprocess.run(command, check=True)
            took = time.monotonic() - start
            best = took if best is None else min(best, took)
    return best


def watched(browser, seconds=None, until=None):
    """(seconds taken, main thread ms a second or None, longest frame gap ms) of a
    wait of `seconds`, or until the expression `until` holds."""
    browser.evaluate(WATCH_FRAMES)
    thread, start = browser.main_thread_seconds(), time.monotonic()
    if until is None:
        time.sleep(seconds)
    else:
        # Waited for in the page, a look every 100 ms: a look from here each few ms
        # would be most of the main thread's work.
        browser.evaluate(f'new Promise(done => {{ const look = () => ({until}) ? done(true) : '
                         'setTimeout(look, 100); look(); })')
    took = time.monotonic() - start
    longest = browser.evaluate('window.frameWatch.on = false, window.frameWatch.longest')
    thread = None if thread is None else 1000 * (browser.main_thread_seconds() - thread) / took
    return took, thread, longest


def saves(browser, condition):
    """RUNS savings at each size, and what the page's main thread did meanwhile."""
    clip = browser.evaluate('window.vistador.saving.clipOffered')
    for scale in (1, 2, None) if clip else (1, 2):
        button, what = ('#save-gif', f'{320 * scale} x {240 * scale}') if scale else ('#save-clip', 'a clip')
        times = []
        for _ in range(RUNS):
            saves = browser.evaluate('window.vistador.saving.saves')
            browser.evaluate(f"document.getElementById('save-length').value = '{SECONDS}', "
                             f"document.getElementById('save-size').value = '{scale or 1}', true")
            browser.click_on(button)
            took, thread, longest = watched(browser, until=f'window.vistador.saving.saves > {saves}')
            frames = browser.evaluate('window.vistador.saving.frames')
            assert frames == FRAMES, f'{frames} frames saved'
            times.append((browser.evaluate('window.vistador.saving.milliseconds') / 1000, thread, longest, took))
        seconds = sorted(t[0] for t in times)
        whole = ''
        if times[0][1] is not None:
            rate = sum(t[1] * t[3] for t in times) / sum(t[3] for t in times)
            whole = f', main thread {rate:.0f} ms a second ({rate * sum(t[3] for t in times) / RUNS:.0f} ms a saving)'
        print(f'  {condition}, {SECONDS} s, {what}: {seconds[0]:.2f} s in the page '
              f'(of {RUNS}: {", ".join(f"{t[0]:.2f}" for t in times)}){whole}, '
              f'longest frame gap {max(t[2] for t in times):.0f} ms')


def page_figures(kind, site):
    server = devtools.SiteServer(site)
    browser = kind(width=1600, height=1300)
    try:
        print(f'{browser.name}:')
        browser.open(server.url)
        browser.wait_for("window.vistador && window.vistador.waitingFor === 'halt'", 60, 'the intro')
        for condition in ('the intro on show', 'the zoom on show'):
            if condition == 'the zoom on show':
                browser.press('Space')
                browser.wait_for('window.vistador.framesDrawn() > 10', 60, 'the zoom')
            _, thread, longest = watched(browser, seconds=5)
            whole = f'main thread {thread:.0f} ms a second, ' if thread is not None else ''
            print(f'  {condition}, no saving: {whole}longest frame gap {longest:.0f} ms')
            saves(browser, condition)
    finally:
        browser.close()
        server.close()


def main():
    site = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else 'build/web')
    recorder = os.path.abspath(sys.argv[2] if len(sys.argv) > 2 else 'build/vistador-record')
    print(f'vistador-record, frames 1 to {FRAMES} as a GIF (best of {RUNS}):')
    for scale in (1, 2, None):
        every = recorder_seconds(recorder, scale, None)
        one = recorder_seconds(recorder, scale, 1)
        what = f'{320 * scale} x {240 * scale}' if scale else 'the VP9 clip, 640 x 480'
        print(f'  {what}: {every:.2f} s on all cores, {one:.2f} s with one job')
    for kind in (devtools.Chromium, bidi.Firefox):
        page_figures(kind, site)


if __name__ == '__main__':
    main()
