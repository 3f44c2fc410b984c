#!/usr/bin/python3
"""The page's figures, in Debian's headless Chromium and Firefox ESR on the built
site (make web): the modules' and the site's sizes; in each browser the time from
loading the page to its intro on the canvas, the zoom's frames a second and the
canvas's updates a second, the page's own work a second (the program and the
monitor's drawings, timed by the page) while waiting for Space and while zooming
at 640 x 480 and at the fill size of a 1920 x 1080 window, and in Chromium the
whole main thread's busy time too; and the share link's length for the sample
and three photographs (scikit-image's, when installed). Then, in Chromium, the
page's own timing of a key from its event to the keyboard's port and of a frame
from the program's end of it to its picture, with the program in its worker and
on the page's thread; and a slow phone: Chromium's CPU throttling at 1, 4, 6 and
10 standing in for one, at 1600 x 1300 and on a 390 x 844 phone at 3x, the main
thread's busy time, the program's frames and the pictures a second and the CPU
of all the browser's processes, for SITE and, side by side, BEFORE (another
build of the page, the commit before a change, say).

  measure-page.py [SITE [BEFORE]]     (default build/web; make measure-web [BEFORE=DIR])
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
from measure import descendants  # noqa: E402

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


THROTTLING = [1, 4, 6, 10]
PHONE_SECONDS = 8
VIEWPORTS = [('1600 x 1300', (1600, 1300, 1, False)), ('390 x 844 at 3x', (390, 844, 3, True))]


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


def cpu_seconds(pid):
    """The processor time of pid and every process under it, in seconds."""
    ticks = 0
    for process in descendants(pid):
        try:
            with open(f'/proc/{process}/stat') as file:
                fields = file.read().rsplit(')', 1)[1].split()
            ticks += int(fields[11]) + int(fields[12])
        except OSError:
            pass
    return ticks / os.sysconf('SC_CLK_TCK')


def page_timing(site):
    """The page's own timing of keys and frames, the program in its worker and on
    the page's thread (as a browser without a worker that draws runs it)."""
    server = devtools.SiteServer(site)
    browser = devtools.Chromium(width=1600, height=1300)
    try:
        print('chromium, the page\'s own timing (ms: median, 90th percentile, largest):')
        for where, query in [('in its worker', ''), ('on the page\'s thread', '?worker=off')]:
            intro(browser, server.url + query)
            if browser.evaluate('typeof window.vistador.timings') != 'function':
                print('  (this page does not time itself)')
                return
            browser.press('Space')
            browser.wait_for('window.vistador.framesDrawn() > 20', 60, 'the zoom')
            browser.evaluate('window.vistador.timings()')
            for i in range(40):
                browser.key('KeyA', True)
                time.sleep(0.03 + 0.011 * (i % 7))
                browser.key('KeyA', False)
                time.sleep(0.02 + 0.013 * (i % 5))
            timings = browser.evaluate('window.vistador.timings()')
            drawer = now(browser, 'drawer')
            for kind, what in [('keys', 'a key to the keyboard\'s port'), ('frames', f'a frame to its picture ({drawer})')]:
                values = sorted(timings[kind])
                if values:
                    print(f'  {where}, {what}: {values[len(values) // 2]:.2f}, '
                          f'{values[len(values) * 9 // 10]:.2f}, {values[-1]:.2f} ({len(values)} of them)')
    finally:
        browser.close()
        server.close()


def slow_phone(sites):
    """Chromium's CPU throttling standing in for a slow phone: each site at each
    viewport and rate, zooming."""
    print('chromium, a slow phone: main thread ms a second / program frames a second / pictures a second'
          ' / CPU of all the browser\'s processes ms a second')
    for label, site, query in sites:
        server = devtools.SiteServer(site)
        browser = devtools.Chromium(width=1600, height=1300)
        try:
            for name, (width, height, ratio, touch) in VIEWPORTS:
                cells = []
                for rate in THROTTLING:
                    browser.set_viewport(width, height, ratio, touch)
                    intro(browser, server.url + query)
                    browser.press('Space')
                    browser.wait_for('window.vistador.framesDrawn() > 20', 60, 'the zoom')
                    browser.send('Emulation.setCPUThrottlingRate', rate=rate)
                    time.sleep(1)
                    frames, drawn = now(browser, 'framesDrawn()'), now(browser, 'drawnFrames')
                    thread, cpu, start = browser.main_thread_seconds(), cpu_seconds(browser.process.pid), time.monotonic()
                    time.sleep(PHONE_SECONDS)
                    elapsed = time.monotonic() - start
                    thread = 1000 * (browser.main_thread_seconds() - thread) / elapsed
                    cpu = 1000 * (cpu_seconds(browser.process.pid) - cpu) / elapsed
                    frames = (now(browser, 'framesDrawn()') - frames) / elapsed
                    drawn = (now(browser, 'drawnFrames') - drawn) / elapsed
                    browser.send('Emulation.setCPUThrottlingRate', rate=1)
                    cells.append(f'{rate}x: {thread:.0f} / {frames:.1f} / {drawn:.1f} / {cpu:.0f}')
                print(f'  {label}, {name}: ' + ';  '.join(cells))
        finally:
            browser.close()
            server.close()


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
        zoom(browser, server.url, 1920, 1080, 'fit')
        zoom(browser, server.url, 1920, 1080, 'sharp')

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
    files = sorted(os.listdir(site))
    sizes = {name: os.path.getsize(os.path.join(site, name)) for name in files}
    print(f'site {site}: {len(files)} files, {kilobytes(sum(sizes.values()))}')
    for name in files:
        print(f'  {name:24} {kilobytes(sizes[name])}')
    linked = os.path.join(os.path.dirname(site), 'wasm', 'web', 'vistador-linked.wasm')
    if os.path.exists(linked):
        plain = os.path.join(tempfile.mkdtemp(prefix='vistador-plain-'), 'vistador-plain.wasm')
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
    page_timing(site)
    # This page as it draws by default (where the GPU is a software renderer, as
    # here, the composer in the worker), then with that software renderer.
    sites = [('this page', site, ''), ('this page, the GPU in software', site, '?gpu=software')]
    if len(sys.argv) > 2:
        sites.append(('before', os.path.abspath(sys.argv[2]), ''))
    slow_phone(sites)


if __name__ == '__main__':
    main()
