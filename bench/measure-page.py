#!/usr/bin/python3
"""The page's figures, in Debian's headless Chromium and Firefox ESR on the built
site (make web): the modules' and the site's sizes; in each browser the time from
loading the page to its intro on the canvas, the zoom's frames a second and the
canvas's updates a second, the page's own work a second (the program and the
monitor's drawings, timed by the page) while waiting for Space and while zooming
at 640 x 480 and at the fill size of a 1920 x 1080 window, and in Chromium the
whole main thread's busy time too; and the share link's length for the sample
and three photographs (scikit-image's, when installed).

  measure-page.py [SITE]     (default build/web; make measure-web)
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests', 'web'))
import bidi  # noqa: E402
import devtools  # noqa: E402

ZOOM_SECONDS = 10
IDLE_SECONDS = 5
LOADS = 5
PHOTOGRAPHS = ['astronaut.png', 'chelsea.png', 'coffee.png']
PHOTOGRAPH_FOLDER = '/usr/lib/python3/dist-packages/skimage/data'


def now(browser, name):
    # The page's state as it is now: a page whose program runs in a worker asks it
    # afresh (an older page has it at hand).
    return browser.evaluate('(window.vistador.fresh ? window.vistador.fresh() : Promise.resolve())'
                            f'.then(() => window.vistador.{name})')


def kilobytes(size):
    # Decimal, as every size the project gives.
    return f'{size / 1000:.1f} kB ({size:,} bytes)'


def intro(browser, url):
    browser.open(url)
    browser.wait_for('window.vistador && window.vistador.introDrawnAt !== null', 60, 'the intro')


def busy_a_second(browser, seconds):
    """(the page's own work, the whole main thread's or None) in ms a second."""
    page, thread, start = now(browser, 'busy'), browser.main_thread_seconds(), time.monotonic()
    time.sleep(seconds)
    elapsed = time.monotonic() - start
    page = (now(browser, 'busy') - page) / elapsed
    thread = None if thread is None else 1000 * (browser.main_thread_seconds() - thread) / elapsed
    return page, thread


def show_busy(what, page, thread):
    whole = f', main thread {thread:.0f} ms' if thread is not None else ''
    print(f'  {what}: the page\'s own work {page:.1f} ms a second{whole}')


def zoom(browser, url, width, height, scaling):
    browser.set_viewport(width, height)
    browser.open(url)
    browser.evaluate(f"localStorage.setItem('vistador.scaling', '{scaling}'), true")
    intro(browser, url)
    browser.press('Space')
    browser.wait_for('window.vistador.framesDrawn() > 20', 60, 'the zoom')
    frames, drawn = now(browser, 'framesDrawn()'), now(browser, 'drawnFrames')
    start = time.monotonic()
    page, thread = busy_a_second(browser, ZOOM_SECONDS)
    elapsed = time.monotonic() - start
    frames = (now(browser, 'framesDrawn()') - frames) / elapsed
    drawn = (now(browser, 'drawnFrames') - drawn) / elapsed
    layout = browser.evaluate('window.vistador.layout')
    shown = f"{layout['cssWidth']:.0f} x {layout['cssHeight']:.0f}"
    print(f'  zoom in a {width} x {height} window, {scaling}: canvas {layout["width"]} x {layout["height"]} '
          f'shown at {shown}; {frames:.1f} frames a second drawn by the program, {drawn:.1f} canvas updates')
    show_busy('  zooming', page, thread)
    browser.evaluate("localStorage.clear(), true")


def link_length(browser, served, path):
    if path is not None:
        runs = browser.evaluate('window.vistador.runs')
        browser.drop_in_page([[(served(path), os.path.basename(path))]])
        browser.wait_for(f"window.vistador.runs > {runs} && window.vistador.waitingFor === 'halt'", 120,
                         f'{path} converted')
    browser.evaluate('window.vistador.lastLink = null')
    browser.click_on('#share')
    return len(browser.wait_for('window.vistador.lastLink', 30, 'the link'))


def measure(kind, site, photos):
    server = devtools.SiteServer(site, test_files=photos)
    served = lambda path: server.url + 'test-files/' + os.path.basename(path)  # noqa: E731
    browser = kind(width=1600, height=1300)
    try:
        print(f'{browser.name}:')
        loads = []
        for _ in range(LOADS):
            intro(browser, server.url)
            loads.append(browser.evaluate('window.vistador.introDrawnAt'))
        loads.sort()
        print(f'  page load to the intro on the canvas: median {loads[len(loads) // 2]:.0f} ms '
              f'(of {LOADS} loads, {loads[0]:.0f} to {loads[-1]:.0f} ms)')
        show_busy('waiting for Space', *busy_a_second(browser, IDLE_SECONDS))
        zoom(browser, server.url, 1366, 768, 'sharp')
        zoom(browser, server.url, 1920, 1080, 'fill')
        zoom(browser, server.url, 1920, 1080, 'automatic')

        browser.set_viewport(1600, 1300)
        intro(browser, server.url)
        lengths = [('the sample', link_length(browser, served, None))]
        for name in sorted(os.listdir(photos)):
            lengths.append((name, link_length(browser, served, os.path.join(photos, name))))
        for name, length in lengths:
            print(f'  share link for {name}: {length:,} characters')
    finally:
        browser.close()
        server.close()


def main():
    site = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else 'build/web')
    work = site + '-work'
    files = sorted(os.listdir(site))
    sizes = {name: os.path.getsize(os.path.join(site, name)) for name in files}
    print(f'site {site}: {len(files)} files, {kilobytes(sum(sizes.values()))}')
    for name in files:
        print(f'  {name:24} {kilobytes(sizes[name])}')
    linked = os.path.join(work, 'vistador-linked.wasm')
    if os.path.exists(linked):
        plain = os.path.join(work, 'vistador-plain.wasm')
        subprocess.run(['wasm-opt', '-O2', '--strip-debug', '--strip-producers', linked, '-o', plain],
                       check=True)
        print(f'vistador.wasm without asyncify: {kilobytes(os.path.getsize(plain))}')

    photos = tempfile.mkdtemp(prefix='vistador-measure-')
    try:
        for name in PHOTOGRAPHS:
            if os.path.exists(os.path.join(PHOTOGRAPH_FOLDER, name)):
                shutil.copy(os.path.join(PHOTOGRAPH_FOLDER, name), photos)
        if not os.listdir(photos):
            print(f'(no photographs in {PHOTOGRAPH_FOLDER}: scripts/install-deps.sh measure/web installs them)')
        for kind in (devtools.Chromium, bidi.Firefox):
            measure(kind, site, photos)
    finally:
        shutil.rmtree(photos, ignore_errors=True)


if __name__ == '__main__':
    main()
