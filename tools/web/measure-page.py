#!/usr/bin/python3
"""The page's figures, in Debian's headless Chromium on the built site (make web):
the modules' and the site's sizes, the time from loading the page to its intro on
the canvas, the zoom's frames a second, and the browser's main-thread time a
second while waiting for Space and while zooming.

  measure-page.py [SITE]     (default build/web; make measure-web)
"""

import os
import subprocess
import sys
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'tests', 'web'))
import devtools  # noqa: E402

ZOOM_SECONDS = 10
IDLE_SECONDS = 5
LOADS = 5


def kilobytes(size):
    return f'{size / 1024:.1f} KB ({size:,} bytes)'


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

    server = devtools.SiteServer(site)
    browser = devtools.Browser(width=1600, height=1300)
    try:
        browser.send('Performance.enable')
        print('browser:', browser.send('Browser.getVersion')['product'])
        print('JSPI (WebAssembly.Suspending) in this browser:',
              browser.evaluate("typeof WebAssembly.Suspending === 'function'"))
        loads = []
        for _ in range(LOADS):
            browser.open(server.url)
            browser.wait_for('window.vistador && window.vistador.introDrawnAt !== null', 60, 'the intro')
            loads.append(browser.evaluate('window.vistador.introDrawnAt'))
        loads.sort()
        print(f'page load to the intro on the canvas: median {loads[len(loads) // 2]:.0f} ms '
              f'(of {LOADS} loads, {loads[0]:.0f} to {loads[-1]:.0f} ms)')

        before, start = browser.metrics(), time.monotonic()
        time.sleep(IDLE_SECONDS)
        busy = browser.metrics()['TaskDuration'] - before['TaskDuration']
        print(f'waiting for Space: main thread busy {1000 * busy / (time.monotonic() - start):.1f} ms a second')

        browser.key('Space', ' ', 32, True, ' ')
        time.sleep(0.15)
        browser.key('Space', ' ', 32, False)
        browser.wait_for('window.vistador.framesDrawn() > 20', 60, 'the zoom')
        before, start = browser.metrics(), time.monotonic()
        frames = browser.evaluate('window.vistador.framesDrawn()')
        drawn = browser.evaluate('window.vistador.drawnFrames')
        time.sleep(ZOOM_SECONDS)
        elapsed = time.monotonic() - start
        after = browser.metrics()
        frames = browser.evaluate('window.vistador.framesDrawn()') - frames
        drawn = browser.evaluate('window.vistador.drawnFrames') - drawn
        width = browser.evaluate("document.getElementById('monitor').width")
        print(f'zoom: {frames / elapsed:.1f} frames a second drawn by the program, '
              f'{drawn / elapsed:.1f} canvas updates a second, '
              f'canvas {width} px wide')
        print(f'zoom: main thread busy {1000 * (after["TaskDuration"] - before["TaskDuration"]) / elapsed:.0f} ms '
              f'a second (script {1000 * (after["ScriptDuration"] - before["ScriptDuration"]) / elapsed:.0f} ms)')
    finally:
        browser.close()
        server.close()


if __name__ == '__main__':
    main()
