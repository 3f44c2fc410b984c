#!/usr/bin/python3
"""The page in a real browser, headless, on the built site served from 127.0.0.1:
Debian's Chromium (DevTools protocol) or Firefox ESR (WebDriver BiDi), the same
checks in both; a check a browser cannot be driven to make says so and is
skipped. Each test opens the page afresh; what the page shows is checked against
what the host build of the same program writes and draws.

  page_test.py --browser chromium|firefox --site DIR --record vistador-record
               --convert vistador-convert --make-photo make-photo --clip-probe clip-probe
               --font text_font.h
               --sample assets/jupiter [--screenshot FILE.png] [--phone-screenshot FILE.png]
"""

import sys

sys.dont_write_bytecode = True

import argparse
import base64
import io
import json
import math
import os
import random
import shutil
import struct
import subprocess
import tempfile
import time
import unittest
import zlib

from PIL import Image

import bidi
import deploy
import devtools
import measure
import pictures
import png_corpus

options = None
server = None
browser = None
font = None
work = None
# The figures this run measured, for its note.
figures = []

WIDTH, HEIGHT = 1600, 1300
# The longest address each browser takes: Chromium's 2 MiB; a longer one than
# this ends Firefox ESR itself, page or no page.
LONGEST_ADDRESS = {'chromium': 2 ** 21, 'firefox': 2 ** 20 - 4}

# The canvas's pixels as the program's side drew them (in its worker, or on the
# page's thread), in base64.
READ_CANVAS = """window.vistador.readCanvas().then(canvas => {
  let text = '';
  for (let i = 0; i < canvas.pixels.length; i += 0x8000)
    text += String.fromCharCode.apply(null, canvas.pixels.subarray(i, i + 0x8000));
  return [canvas.width, canvas.height, btoa(text)];
})"""

# The rows of the canvas that change first, looked at on every drawing for up to
# 5 s, on the program's side: a look from here takes long enough on a busy
# machine to fall into the same phase of the cursor's blink every time.
CANVAS_CHANGE = 'window.vistador.canvasChange(5000)'

# Two animation frames of the page's and of the program's side: the canvas shows
# what the machine held before them.
NEXT_DRAWINGS = 'window.vistador.settled()'

BASE64 = """(bytes => {
  let text = '';
  for (let i = 0; i < bytes.length; i += 0x8000)
    text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
  return btoa(text);
})"""

# A drawing at a size as the page reads the module's answer, and whether the
# pixels at the address it read are all opaque, as the composer writes them.
# A drawing at a size as the page reads the module's answer, and whether the
# pixels at the address it read are all opaque, as the composer writes them.
READ_DRAWING = """((width, height) => window.vistador.readDrawing(width, height))"""

# The canvas a whole multiple of 640 x 480, as the sharp picture is composed.
SHARP_CANVAS = ('window.vistador.layout.sharp && window.vistador.canvasSize.width % 640 === 0 && '
                'window.vistador.canvasSize.width * 3 === window.vistador.canvasSize.height * 4 && '
                'window.vistador.canvasSize.width === window.vistador.layout.width')

# Where the picture is and how the page composed it.
GEOMETRY = """(() => {
  const canvas = document.getElementById('monitor'), box = canvas.getBoundingClientRect();
  const inView = id => {
    const r = document.getElementById(id).getBoundingClientRect();
    return r.top >= 0 && r.left >= 0 && r.bottom <= innerHeight && r.right <= innerWidth;
  };
  return {left: box.left, top: box.top, right: box.right, bottom: box.bottom,
          canvasWidth: window.vistador.canvasSize.width, canvasHeight: window.vistador.canvasSize.height,
          ratio: devicePixelRatio,
          viewWidth: innerWidth, viewHeight: innerHeight,
          boxWidth: document.getElementById('picture-box').clientWidth,
          boxHeight: document.getElementById('picture-box').clientHeight,
          sharp: window.vistador.layout.sharp, chooserInView: inView('chooser'),
          keyBar: getComputedStyle(document.getElementById('key-bar')).display !== 'none',
          scrollWidth: document.documentElement.scrollWidth};
})()"""


def setUpModule():
    global server, browser, font, work
    work = tempfile.mkdtemp(prefix='vistador-page-test-')
    font = pictures.Font(options.font)
    server = devtools.SiteServer(options.site, test_files=work)
    kind = devtools.Chromium if options.browser == 'chromium' else bidi.Firefox
    browser = kind(width=WIDTH, height=HEIGHT)


def tearDownModule():
    if browser is not None:
        browser.close()
    if server is not None:
        server.close()
    shutil.rmtree(work, ignore_errors=True)
    if figures:
        note = '\n'.join(f'{options.browser}: {line}' for line in figures)
        print(f'\nnote: what the page took\n{note}', file=sys.stderr)
        if options.notes:
            with open(options.notes, 'w') as file:
                file.write(note + '\n')


def figure(line):
    figures.append(line)


def host(*command, cwd=None):
    """A host tool's run to its end: (status, standard output without CRs)."""
    done = subprocess.run(command, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          timeout=240)
    return done.returncode, done.stdout.decode().replace('\r', '')


def recorded_frame(base, frame):
    """The host's frame of the zoom of BASE, as the recorder draws it: 400 rows of 320 RGB."""
    prefix = os.path.join(work, os.path.basename(base) + '-frame')
    status, _ = host(options.record, base, '--frame', str(frame), '--out', prefix, '--scan-lines')
    if status != 0:
        raise AssertionError(f'vistador-record {base} ended with status {status}')
    width, height, rows = pictures.read_png(f'{prefix}-{frame}.png')
    assert (width, height) == (320, 400)
    return rows


def converted(image, *flags):
    """The command line's pair of IMAGE: (vga bytes, pal bytes)."""
    out = os.path.join(work, 'cli-' + '-'.join(flag.strip('-') for flag in flags))
    status, _ = host(options.convert, *flags, '--force', image, out)
    if status != 0:
        raise AssertionError(f'vistador-convert {image} ended with status {status}')
    return read(out + '.vga'), read(out + '.pal')


def png_of_one_colour(width, height):
    """A PNG of width x height grey pixels: small to send, large once decoded."""
    def chunk(kind, body):
        return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body))
    rows = (b'\x00' + b'\x80' * (width * 3)) * height
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(rows, 9)) + chunk(b'IEND', b''))


def png_of_noise(width, height):
    """An RGB PNG of patterned noise: large to send, slow to decode."""
    def chunk(kind, body):
        return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body))
    rng = random.Random(16)
    line = bytes(rng.randrange(64) for _ in range(width * 3 + 997))
    rows = b''.join(b'\x01' + line[y % 997:y % 997 + width * 3] for y in range(height))
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(rows, 1)) + chunk(b'IEND', b''))


def photo(name, width=480, height=320):
    path = os.path.join(work, name)
    if not os.path.exists(path):
        subprocess.run([options.make_photo, path, str(width), str(height)], check=True, timeout=120)
    return path


def read(path):
    with open(path, 'rb') as file:
        return file.read()


def write(name, data):
    path = os.path.join(work, name)
    with open(path, 'wb') as file:
        file.write(data)
    return path


def served(path):
    return server.url + 'test-files/' + os.path.basename(path)


class PageTest(unittest.TestCase):
    def setUp(self):
        self.open()

    def tearDown(self):
        # The next test starts from a page nobody has used: the usual window,
        # nothing remembered.
        browser.evaluate('localStorage.clear(), true')
        browser.set_viewport(WIDTH, HEIGHT)

    # ---- helpers ----

    def open(self, url=None):
        browser.open(url or server.url + options.query)
        self.wait_for_intro()

    def state(self, name):
        # The program's side's state as it is now, not as it last told it.
        return browser.evaluate(f'window.vistador.fresh().then(() => window.vistador.{name})')

    def wait_for_intro(self, runs=None):
        condition = "window.vistador && window.vistador.waitingFor === 'halt'"
        if runs is not None:
            condition += f' && window.vistador.runs === {runs}'
        browser.wait_for(condition, 60, 'the program waiting for Space')

    def wait_for_zoom(self, frames=10):
        browser.wait_for(f'window.vistador.framesDrawn() > {frames} || window.vistador.ended', 60,
                         'the zoom')
        self.assertFalse(self.state('ended'), 'the zoom ended at once: a key stuck down?')

    def canvas(self):
        browser.evaluate(NEXT_DRAWINGS)
        width, height, data = browser.evaluate(READ_CANVAS)
        return pictures.Canvas(width, height, base64.b64decode(data))

    def console_text(self):
        return browser.evaluate("document.getElementById('console').textContent")

    def message(self):
        return browser.evaluate("document.getElementById('message').textContent")

    def wait_for_message(self, words, timeout=60):
        """Waits for a message with `words` in it, no progress state."""
        browser.wait_for(f"document.getElementById('message').textContent.includes({json.dumps(words)}) && "
                         "!document.getElementById('message').hasAttribute('aria-busy')", timeout,
                         f'a message on {words}')
        return self.message()

    def site_note(self):
        return browser.evaluate("document.getElementById('site-note').textContent")

    def drop(self, *paths):
        browser.drop(paths, served)

    def zoom_to_frame(self, frame):
        """Space, then the picture on show right after frame `frame`, held there."""
        browser.evaluate(f'window.vistador.freezeAfter({frame})')
        browser.press('Space')
        browser.wait_for('window.vistador.frozen', 60, f'frame {frame} of the zoom')
        return self.canvas()

    def assert_frame(self, canvas, expected, frame):
        rows = canvas.graphics_rows()
        wrong = [line for line in range(400) if rows[line] != expected[line]]
        self.assertFalse(wrong, f'frame {frame} on a {canvas.width} x {canvas.height} canvas: '
                                f'{len(wrong)} scan lines differ from the host core\'s, the first {wrong[:5]}')

    def assert_screen_shows(self, console):
        lines = console.rstrip('\n').split('\n')
        shown = self.canvas().text_rows(font)
        self.assertEqual(shown[:len(lines)], [line.rstrip() for line in lines])

    def page_pair(self):
        pair = browser.evaluate('window.vistador.pairOnShow()')
        return pair['name'], base64.b64decode(pair['vga']), base64.b64decode(pair['pal'])

    def conversion(self):
        return tuple(base64.b64decode(browser.evaluate(f'{BASE64}(window.vistador.lastConversion.pair.{kind})'))
                     for kind in ('vga', 'pal'))

    def scaling(self):
        return browser.evaluate("document.getElementById('scaling').textContent")

    def choose_scaling(self, name):
        label = {'fit': 'Size: fit', 'sharp': 'Size: sharp pixels'}[name]
        for _ in range(2):
            if self.scaling() == label:
                return
            browser.click_on('#scaling')
        self.fail(f'no scaling {name}: {self.scaling()}')

    # ---- the program's run ----

    def test_intro_zoom_and_closing_line_as_on_the_host(self):
        _, host_intro = host(options.record, os.path.basename(options.sample), '--frame', '0',
                             '--out', os.path.join(work, 'intro'), cwd=os.path.dirname(options.sample))
        console = self.console_text()
        self.assertTrue(host_intro.startswith(console), f'page: {console!r}\nhost: {host_intro!r}')
        self.assertIn('Press Space to continue.', console)
        self.assert_screen_shows(console)
        self.assertTrue(browser.evaluate("document.getElementById('loading').hidden"),
                        'the loading sign stays on the intro')

        # Waiting for Space the program is halted: nothing wakes it, the page idles.
        resumes = self.state('resumes')
        busy, start = browser.main_thread_seconds(), time.monotonic()
        time.sleep(2)
        self.assertEqual(self.state('resumes'), resumes, 'the halted program was woken')
        if busy is not None:
            busy = browser.main_thread_seconds() - busy
            self.assertLess(busy, 0.5 * (time.monotonic() - start), 'the page was busy while waiting')

        # The cursor blinks meanwhile: the canvas changes in the cursor's cell alone.
        height, changed = browser.evaluate(CANVAS_CHANGE)
        self.assertTrue(changed, 'the cursor did not blink')
        cells = {(y * 480 // height * 400 // 480) // 16 for y in changed}
        self.assertEqual(len(cells), 1, f'rows of text {sorted(cells)} changed with the blink')

        # Two canvas sizes: filled, then sharp at 640 x 480.
        self.choose_scaling('fit')
        scrolled = browser.evaluate('window.scrollY')
        canvas = self.zoom_to_frame(30)
        self.assertEqual(browser.evaluate('window.scrollY'), scrolled, 'Space scrolled the page')
        self.assertGreater(canvas.width, 640, 'the filled picture is not larger than 640 x 480')
        frame_30 = recorded_frame(options.sample, 30)
        self.assert_frame(canvas, frame_30, 30)
        if options.screenshot:
            browser.screenshot(options.screenshot)
        self.choose_scaling('sharp')
        browser.wait_for(SHARP_CANVAS, 30, 'the sharp picture')
        self.assert_frame(self.canvas(), frame_30, 30)
        browser.evaluate('window.vistador.freezeAfter(75)')
        browser.evaluate('window.vistador.unfreeze()')
        browser.wait_for('window.vistador.frozen', 60, 'frame 75 of the zoom')
        self.assert_frame(self.canvas(), recorded_frame(options.sample, 75), 75)

        browser.evaluate('window.vistador.freezeAfter(0)')
        browser.evaluate('window.vistador.unfreeze()')
        # The picture goes on the canvas at most once for each frame the program drew.
        frames, drawn = self.state('framesDrawn()'), self.state('drawnFrames')
        time.sleep(1)
        frames, drawn = self.state('framesDrawn()') - frames, self.state('drawnFrames') - drawn
        self.assertGreater(frames, 0)
        self.assertLessEqual(drawn, frames + 1, f'{drawn} canvas updates for {frames} frames')
        browser.press('Escape')
        browser.wait_for('window.vistador.ended', 60, 'the program\'s end')
        self.assertEqual(self.state('status'), 0)
        console = self.console_text()
        self.assertTrue(console.endswith('Vistador v1.0:Program terminated\n'), console[-200:])
        self.assertEqual(self.canvas().text_rows(font)[0], 'Vistador v1.0:Program terminated')

        # The choice of scaling is remembered.
        self.open()
        self.assertEqual(self.scaling(), 'Size: sharp pixels')
        browser.wait_for(SHARP_CANVAS, 30, 'the sharp canvas')

    # ---- the page and its module ----

    def test_a_drawing_is_read_where_the_module_wrote_it(self):
        # At a size the module has not composed at, every row comes in one run,
        # and each pixel the answer points at is the composer's, opaque.
        for width, height in [(800, 600), (1024, 768)]:
            with self.subTest(f'{width} x {height}'):
                self.assertEqual(browser.evaluate(f'{READ_DRAWING}({width}, {height})'),
                                 {'width': width, 'height': height, 'runs': [{'first': 0, 'count': height}],
                                  'pixels': 'opaque'}, 'the drawing as the page read it')

    def test_the_gpu_draws_the_composers_picture(self):
        # The GPU's picture of the intro's text screen and of a frame of the zoom
        # is the module's composer's, byte for byte, at sizes sharp and filled,
        # whole multiples and not (a software renderer where there is no GPU).
        if browser.evaluate('window.vistador.againstComposer([[4, 3]])') is None:
            self.skipTest('this browser gives a page no WebGL2')
        sizes = [[640, 480], [1280, 960], [1920, 1440], [1376, 1032], [564, 423], [333, 250]]
        self.assertEqual(browser.evaluate(f'window.vistador.againstComposer({sizes})'), [0] * len(sizes),
                         'bytes of the GPU\'s text screen that are not the composer\'s, at each size')
        self.zoom_to_frame(40)
        self.assertEqual(browser.evaluate(f'window.vistador.againstComposer({sizes})'), [0] * len(sizes),
                         'bytes of the GPU\'s frame 40 that are not the composer\'s, at each size')

    # ---- every screen ----

    def test_picture_is_4_3_and_in_view_at_every_size(self):
        sizes = [(390, 844, 3, True), (844, 390, 3, True), (600, 700, 1, False), (800, 600, 1, False), (1366, 768, 1, False),
                 (1920, 1080, 1, False)]
        for width, height, ratio, touch in sizes:
            with self.subTest(f'{width} x {height} at {ratio}'):
                browser.set_viewport(width, height, ratio, touch)
                self.open()
                browser.evaluate(NEXT_DRAWINGS)
                g = browser.evaluate(GEOMETRY)
                shown_width = (g['right'] - g['left']) * ratio
                shown_height = (g['bottom'] - g['top']) * ratio
                self.assertLessEqual(abs(shown_width * 3 / 4 - shown_height), 1, f'not 4:3: {g}')
                self.assertTrue(g['left'] >= 0 and g['top'] >= 0 and g['right'] <= g['viewWidth'] + 0.5 and
                                g['bottom'] <= g['viewHeight'] + 0.5, f'not all in view: {g}')
                self.assertLessEqual(g['scrollWidth'], g['viewWidth'], 'the page scrolls sideways')
                # The largest 4:3 picture the box takes, in device pixels.
                box_width, box_height = g['boxWidth'] * ratio, g['boxHeight'] * ratio
                fill = min(box_width, box_height * 4 / 3)
                # Composed at the size shown, in device pixels: the browser does not scale it.
                self.assertLessEqual(abs(g['canvasWidth'] - shown_width), 1, f'scaled: {g}')
                if g['sharp']:
                    factor = round(shown_width / 640)
                    self.assertEqual((g['canvasWidth'], g['canvasHeight']), (640 * factor, 480 * factor))
                    self.assertGreaterEqual(shown_width, fill * 0.9 - 1, f'sharp but small: {g}')
                else:
                    self.assertGreaterEqual(shown_width, fill - 4, f'not filling the box: {g}')
                if (width, height) in ((800, 600), (1366, 768)):
                    self.assertTrue(g['chooserInView'], 'the picture chooser is out of view')
                if (width, height) == (390, 844) and options.phone_screenshot:
                    browser.screenshot(options.phone_screenshot)
                if (width, height) == (1920, 1080):
                    self.assertTrue(g['sharp'], f'1920 x 1080 takes a whole multiple: {g}')
                    self.assert_sharp_on_screen(g)

    def assert_sharp_on_screen(self, g):
        """What the screen shows is the canvas at a whole multiple, in equal blocks."""
        self.zoom_to_frame(10)
        shot = os.path.join(work, 'sharp.png')
        browser.screenshot(shot)
        _, _, rows = pictures.read_png(shot)
        factor = round((g['right'] - g['left']) / 640)
        self.assertGreater(factor, 1)
        left, top = round(g['left']), round(g['top'])
        uneven = 0
        for y in range(0, 480, 7):
            for x in range(0, 640, 5):
                block = {rows[top + y * factor + dy][(left + x * factor + dx) * 3:(left + x * factor + dx) * 3 + 3]
                         for dy in range(factor) for dx in range(factor)}
                uneven += len(block) > 1
        self.assertEqual(uneven, 0, f'{uneven} blocks of {factor} x {factor} are not one colour')

    # ---- keys ----

    def test_a_tap_starts_the_zoom_and_the_key_bar_ends_it(self):
        browser.set_viewport(390, 844, 3, True)
        self.open()
        self.assertTrue(browser.evaluate(GEOMETRY)['keyBar'], 'no key bar on a touch screen')
        browser.tap_on('#picture-box')  # as short as a tap can be
        self.wait_for_zoom()
        if 'coarse pointer' in browser.has:
            # A key typed on a touch screen leaves the key bar there.
            browser.press('KeyA')
            self.assertTrue(browser.evaluate(GEOMETRY)['keyBar'], 'the key bar went with a key')
        browser.tap_on('#key-bar [data-key=Escape]')
        browser.wait_for('window.vistador.ended', 60, 'the program\'s end')
        self.assertEqual(self.state('status'), 0)


    def test_space_and_esc_are_the_programs_whatever_has_the_focus(self):
        with self.subTest('Tab, Space; Tab, Esc'):
            browser.press('Tab')
            self.assertEqual(browser.evaluate('document.activeElement.id'), 'fullscreen')
            browser.press('Space')
            self.wait_for_zoom()
            self.assertFalse(browser.evaluate('!!document.fullscreenElement'), 'Space worked a button')
            browser.press('Tab')
            browser.press('Escape')
            browser.wait_for('window.vistador.ended', 60, 'the program\'s end')
        with self.subTest('a box clicked, then Space'):
            self.open()
            browser.click_on('#dither')
            self.assertTrue(browser.evaluate("document.getElementById('dither').checked"))
            browser.wait_for('document.activeElement === document.body', 5, 'the box to give the keyboard back')
            browser.press('Space')
            self.wait_for_zoom()
            self.assertTrue(browser.evaluate("document.getElementById('dither').checked"),
                            'Space unticked the box')
        with self.subTest('Enter works the focused box'):
            self.open()
            browser.evaluate("document.getElementById('fit').focus()")
            browser.press('Enter')
            self.assertTrue(browser.evaluate("document.getElementById('fit').checked"))
            self.assertEqual(self.state('waitingFor'), 'halt')

    def test_every_key_given_as_down_comes_up(self):
        # Esc held through the intro would end the zoom before its first frame.
        # Once the focus moved or the page lost the keyboard, the key's own key-up
        # comes to a button, or never comes to the page.
        cases = [
            ('on key-up', lambda: None, 1),
            ('when the focus moves to a button', lambda: browser.press('Tab'), 0),
            ('when the page loses the keyboard', lambda: browser.evaluate("window.dispatchEvent(new Event('blur'))"), 0),
        ]
        for name, meanwhile, still_held in cases:
            with self.subTest(name):
                self.open()
                browser.key('Escape', True)
                self.assertEqual(self.state('heldKeys'), 1)
                meanwhile()
                self.assertEqual(self.state('heldKeys'), still_held)
                browser.key('Escape', False)
                self.assertEqual(self.state('heldKeys'), 0)
                browser.press('Space')
                self.wait_for_zoom()

    def test_the_program_takes_each_keys_make_code_then_its_break_code(self):
        # What the program read at port 60h, in scan code set 1: a key's make
        # code, then its break code (the make code and 80h), however it went down
        # and came up: typed, let go of when the page loses the keyboard, tapped
        # on the key bar or on the monitor (Space, which also ends the intro).
        blur = "window.dispatchEvent(new Event('blur'))"
        cases = [
            ('a key typed', lambda: browser.press('KeyA'), [0x1E, 0x9E]),
            ('a key held as the page loses the keyboard',
             lambda: (browser.key('KeyA', True), browser.evaluate(blur)), [0x1E, 0x9E]),
            ('the key bar\'s Space', lambda: browser.click_on('#key-bar [data-key=Space]'), [0x39, 0xB9]),
            ('a click on the monitor', lambda: browser.click(*self.monitor_spot()), [0x39, 0xB9]),
        ]
        for name, act, expected in cases:
            with self.subTest(name):
                self.open()
                act()
                browser.wait_for(f'window.vistador.keyboardBytes().then(bytes => bytes.length >= {len(expected)})',
                                 10, f'{len(expected)} scan bytes')
                self.assertEqual(browser.evaluate('window.vistador.keyboardBytes()'), expected)
                browser.key('KeyA', False)  # the key held on blur, up at last

    def test_the_browsers_keys_stay_the_browsers(self):
        browser.evaluate("""(() => {
          window.seen = [];
          window.addEventListener('keydown', event => window.seen.push([event.code, event.defaultPrevented]));
          return true;
        })()""")
        for code, modifiers in [('F2', ()), ('F10', ()), ('F12', ()), ('Tab', ()), ('KeyA', ('ControlLeft',))]:
            with self.subTest(code):
                browser.key(code, True, modifiers)
                seen = browser.evaluate('window.seen')
                self.assertIn([code, False], seen, f'the page took {code} from the browser: {seen}')
                self.assertEqual(self.state('heldKeys'), len(modifiers), f'{code} went to the program')
                browser.key(code, False, modifiers)
                self.assertEqual(self.state('heldKeys'), 0)

    def test_in_full_screen_esc_reaches_the_program(self):
        browser.click_on('#fullscreen')
        try:
            browser.wait_for('!!document.fullscreenElement', 10, 'full screen')
        except TimeoutError:
            # Headless Firefox answers a trusted click's request with fullscreenerror.
            self.skipTest(f'headless {browser.name} gives the page no full screen')
        browser.press('Space')
        self.wait_for_zoom()
        if 'keyboard lock' in browser.has:
            browser.wait_for('!!document.fullscreenElement', 10, 'full screen, still')
            browser.press('Escape')
        else:
            # Esc is the browser's in full screen here: the key bar's Esc is the program's.
            self.assertTrue(browser.evaluate(GEOMETRY)['keyBar'], 'no Esc on screen in full screen')
            browser.click_on('#key-bar [data-key=Escape]')
        browser.wait_for('window.vistador.ended', 60, 'the program\'s end')
        self.assertEqual(self.state('status'), 0)

    # ---- every visit ends well ----

    def test_the_program_runs_again_after_its_end(self):
        # Esc ends the program; the monitor says how to run it again; Space, the
        # key bar's Space, a click on the monitor and its Run again button each
        # run the same picture again: the sample, a dropped pair, a linked one.
        palette = read(options.sample + '.pal')
        write('again.vga', read(options.sample + '.vga'))
        write('again.pal', palette[3:] + palette[:3])
        ways = [('Space', lambda: browser.press('Space')),
                ('the key bar\'s Space', lambda: browser.click_on('#key-bar [data-key=Space]')),
                ('a click on the monitor', lambda: browser.click(*self.monitor_spot())),
                ('Run again', lambda: browser.click_on('#run-again'))]
        pictures_shown = [('the sample', lambda: None, 'jupiter'),
                          ('a dropped pair', lambda: self.drop(os.path.join(work, 'again.vga'),
                                                               os.path.join(work, 'again.pal')), 'again'),
                          ('a linked picture', self.open_own_link, 'again')]
        for (picture, show, name), (way, again) in zip(pictures_shown, ways + ways[:1]):
            with self.subTest(f'{picture}, by {way}'):
                runs = self.state('runs')
                show()
                if picture != 'the sample':
                    self.wait_for_intro()
                    browser.wait_for(f"window.vistador.consoleText.includes('Filename:{name}.vga')", 30, name)
                browser.press('Space')
                self.wait_for_zoom()
                browser.press('Escape')
                browser.wait_for("!document.getElementById('ended').hidden", 30, 'the note on the monitor')
                self.assertIn('runs it again', browser.evaluate("document.getElementById('ended').textContent"))
                runs = self.state('runs')
                again()
                self.wait_for_intro(runs=runs + 1)
                self.assertIn(f'Filename:{name}.vga', self.console_text(), f'{way} ran another picture')
                self.assertTrue(browser.evaluate("document.getElementById('ended').hidden"))
        # The Sample button runs the sample whatever was on show.
        browser.click_on('#sample')
        browser.wait_for("window.vistador.consoleText.includes('Filename:jupiter.vga')", 30, 'the sample')

    def monitor_spot(self):
        # A point on the monitor away from its notes: a third of the way down.
        box = browser.evaluate("(() => { const r = document.getElementById('picture-box').getBoundingClientRect();"
                               " return [r.left + r.width / 2, r.top + r.height / 3]; })()")
        return box[0], box[1]

    def open_own_link(self):
        browser.click_on('#share')
        link = browser.wait_for('window.vistador.lastLink', 30, 'the link')
        browser.open('about:blank')
        self.open(link)

    def test_nothing_that_comes_or_goes_moves_the_picture(self):
        # The monitor's box and the canvas keep their place and size through the
        # first key, a message, a GIF saved and the program's end, at sizes of
        # every kind.
        rects = ("(() => [document.getElementById('picture-box'), document.getElementById('monitor')]"
                 ".map(e => { const r = e.getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; }))()")
        for width, height, ratio, touch in [(1366, 768, 1, False), (800, 600, 1, False), (1440, 789, 2, False),
                                            (390, 844, 3, True)]:
            with self.subTest(f'{width} x {height} at {ratio}'):
                browser.set_viewport(width, height, ratio, touch)
                self.open()
                browser.evaluate(NEXT_DRAWINGS)
                before = browser.evaluate(rects)
                for what, act in [('a key', lambda: browser.press('KeyA')),
                                  ('a message', lambda: browser.click_on('#share')),
                                  # (clicked where it is: the button is out of view)
                                  ('a saving', lambda: (browser.evaluate(
                                      "document.getElementById('save-gif').click(), true"), browser.wait_for(
                                      'window.vistador.saving.saves > 0', 120, 'the GIF'))),
                                  ('the end', lambda: (browser.press('Space'), self.wait_for_zoom(),
                                                       browser.press('Escape'),
                                                       browser.wait_for('window.vistador.ended', 30, 'the end')))]:
                    act()
                    browser.evaluate(NEXT_DRAWINGS)
                    self.assertEqual(browser.evaluate(rects), before, f'the picture moved at {what}')

    def test_the_picture_takes_most_of_the_screen(self):
        # The largest 4:3 picture the monitor holds, over half the window, with
        # the controls still in view.
        for width, height, ratio in [(1366, 768, 1), (1920, 1080, 1), (2560, 1440, 1), (1440, 789, 2)]:
            with self.subTest(f'{width} x {height} at {ratio}'):
                browser.set_viewport(width, height, ratio)
                self.open()
                browser.evaluate(NEXT_DRAWINGS)
                g = browser.evaluate(GEOMETRY)
                share = (g['right'] - g['left']) * (g['bottom'] - g['top']) / (width * height)
                self.assertGreaterEqual(share, 0.55, f'the picture takes {share:.0%} of the window: {g}')
                self.assertTrue(g['chooserInView'], 'the picture chooser is out of view')
                if width == 1366 and options.desktop_screenshot:
                    browser.screenshot(options.desktop_screenshot)
                if width == 2560 and options.large_screenshot:
                    browser.screenshot(options.large_screenshot)

    def test_small_text_keeps_its_strokes(self):
        # At 800 x 600 the intro is composed smaller than 640 x 480: every pixel of
        # ink in the 640 x 480 picture of its first row still lights a pixel that
        # covers it: one covers at least a quarter of it, a fifth of its own area
        # at this size, so at least a sixth of the ink (nearest pixels dropped
        # whole rows and columns of the font).
        browser.set_viewport(800, 600)
        self.open()
        browser.evaluate(NEXT_DRAWINGS)
        width, height, data = browser.evaluate(READ_CANVAS)
        self.assertLess(width, 640, 'the intro is not composed below 640 x 480 here')
        canvas = base64.b64decode(data)
        first_row = self.console_text().split('\n')[0]
        lost = 0
        for y in range(int(16 * 1.2)):  # the 640 x 480 picture's rows of text row 0
            line = y * 400 // 480
            for column, character in enumerate(first_row):
                bits = font.glyph(character)[line]
                for bit in range(8):
                    if not bits & 0x80 >> bit:
                        continue
                    x = column * 8 + bit
                    covering = [canvas[(yy * width + xx) * 4]
                                for yy in range(y * height // 480, min(height, (y + 1) * height // 480 + 1))
                                for xx in range(x * width // 640, min(width, (x + 1) * width // 640 + 1))]
                    lost += max(covering) < 0xAA // 6
        self.assertEqual(lost, 0, f'{lost} pixels of ink of "{first_row}" show nowhere at {width} x {height}')

    def test_a_swipe_on_the_monitor_scrolls_and_a_tap_presses(self):
        if 'touch' not in browser.has:
            self.skipTest(f'{browser.name} here has no touch to swipe with')
        browser.set_viewport(390, 844, 3, True)
        self.open()
        x, y = self.monitor_spot()
        browser.swipe(x, y, 300)
        browser.wait_for('window.scrollY > 50', 10, 'the page to scroll')
        self.assertEqual(self.state('waitingFor'), 'halt', 'a swipe ended the intro')
        browser.evaluate('window.scrollTo(0, 0), true')
        browser.tap_on('#picture-box')
        self.wait_for_zoom()

    def test_full_screen_fills_the_screen(self):
        # On a phone held sideways the picture in full screen is the largest 4:3
        # picture the screen holds, and the note names the Esc a touch screen has.
        browser.set_viewport(844, 390, 3, True)
        self.open()
        browser.click_on('#fullscreen')
        try:
            browser.wait_for('!!document.fullscreenElement', 10, 'full screen')
        except TimeoutError:
            self.skipTest(f'headless {browser.name} gives the page no full screen')
        browser.evaluate(NEXT_DRAWINGS)
        g = browser.evaluate(GEOMETRY)
        self.assertGreaterEqual(g['bottom'] - g['top'], min(390, 844 * 3 / 4) - 1, f'not the screen\'s height: {g}')
        if 'coarse pointer' in browser.has:
            self.assertIn('on the screen', browser.evaluate("document.getElementById('screen-note').textContent"))

    def test_sharp_pixels_are_device_pixels_at_every_ratio(self):
        # Sharp: the canvas at a whole multiple, in device pixels, shown one to
        # one on whole device pixels: the screen's pixels under it are the
        # canvas's own, at every ratio of device pixels to CSS pixels.
        self.choose_scaling('sharp')
        for ratio in [1, 1.25, 1.5, 1.75, 2, 2.25, 3]:
            with self.subTest(f'{ratio} device pixels a CSS pixel'):
                browser.set_viewport(720, 700, ratio)
                self.open()
                browser.wait_for(SHARP_CANVAS, 30, 'the sharp canvas')
                # A frame of the zoom held: nothing blinks between the two looks.
                self.zoom_to_frame(10)
                g = browser.evaluate(GEOMETRY)
                width, height, data = browser.evaluate(READ_CANVAS)
                canvas = base64.b64decode(data)
                shot = os.path.join(work, 'ratio.png')
                browser.screenshot(shot)
                shot_width, _, rows = pictures.read_png(shot)
                scale = shot_width / 720  # the screenshot's pixels a CSS pixel
                if abs(scale - ratio) > 0.01:
                    self.skipTest(f'{browser.name}\'s screenshots are not in device pixels ({scale} a CSS pixel)')
                self.assertEqual((width, height), (640 * round(width / 640), 480 * round(width / 640)),
                                 f'not a whole multiple at {ratio}')

                left, top = round(g['left'] * scale), round(g['top'] * scale)
                least = sum(rows[top + y][(left + x) * 3:(left + x) * 3 + 3] !=
                            canvas[(y * width + x) * 4:(y * width + x) * 4 + 3]
                            for y in range(0, height, 3) for x in range(0, width, 3))
                self.assertEqual(least, 0, f'{least} screen pixels are not the canvas\'s at {ratio}: {g}')

    def test_a_screen_reader_hears_what_the_program_says(self):
        # The monitor has a name; what the program writes is spoken as it comes;
        # the page has one main part; the notice for a browser without scripts is
        # on the monitor itself.
        self.assertTrue(browser.evaluate("document.getElementById('monitor').getAttribute('role') === 'img' &&"
                                         " document.getElementById('monitor').getAttribute('aria-label').length > 10"))
        self.assertEqual(browser.evaluate("document.querySelectorAll('main').length"), 1)
        self.assertIn('Press Space to continue.', browser.evaluate("document.getElementById('monitor-text').textContent"))
        self.assertTrue(browser.evaluate("!!document.querySelector('#picture-box noscript')"))
        browser.press('Space')
        self.wait_for_zoom()
        browser.press('Escape')
        browser.wait_for("document.getElementById('monitor-text').textContent.includes('Program terminated')", 30,
                         'the closing line spoken')

    def test_controls_show_their_focus_and_names_stay_whole(self):
        # Tab to the controls, as a keyboard does: the focused one shows its ring.
        browser.press('Tab')
        self.assertEqual(browser.evaluate('document.activeElement.id'), 'fullscreen')
        # (Headless Firefox's page never has the focus, so nothing there matches :focus.)
        if browser.evaluate('document.hasFocus()'):
            ring = browser.evaluate('getComputedStyle(document.activeElement).outlineStyle')
            self.assertNotEqual(ring, 'none', 'a focused button shows no ring')
        self.assertEqual(browser.evaluate("getComputedStyle(document.getElementById('download-vga')).whiteSpace"),
                         'nowrap')
        browser.set_viewport(844, 390, 3, True)
        self.open()
        if options.sideways_screenshot:
            browser.evaluate(NEXT_DRAWINGS)
            browser.screenshot(options.sideways_screenshot)
        for selector in ['#again', '#sample']:
            height = browser.evaluate(f"document.querySelector('{selector}').getBoundingClientRect().height")
            self.assertLess(height, 40, f'{selector} wraps on a phone held sideways')

    # ---- saving the zoom ----

    def save_gif(self, seconds, scale):
        """Save's GIF of the run on show, as its download link gives it."""
        return self.save('#save-gif', seconds, scale)

    def save(self, button, seconds, scale=1):
        """What the download link gives once `button` saved the run on show."""
        browser.evaluate(f"document.getElementById('save-length').value = '{seconds}', "
                         f"document.getElementById('save-size').value = '{scale}', true")
        saves = browser.evaluate('window.vistador.saving.saves')
        browser.click_on(button)
        browser.wait_for(f'window.vistador.saving.saves > {saves} || '
                         "document.getElementById('save-note').classList.contains('problem')", 240, 'the file')
        self.assertIsNotNone(browser.evaluate('window.vistador.saving.url'),
                             browser.evaluate("document.getElementById('save-note').textContent"))
        # Read through the link in slices: a GIF of the zoom is megabytes.
        size = browser.evaluate("fetch(document.getElementById('save-download').href)"
                                '.then(response => response.arrayBuffer())'
                                '.then(bytes => (window.savedFile = new Uint8Array(bytes)).length)')
        slice_bytes = 1 << 21
        data = b''.join(base64.b64decode(browser.evaluate(
            f'{BASE64}(window.savedFile.subarray({at}, {at + slice_bytes}))')) for at in range(0, size, slice_bytes))
        browser.evaluate('delete window.savedFile, true')
        return data

    def recorded_gif(self, base, frames, scale, cwd=None):
        path = os.path.join(work, 'recorded.gif')
        status, _ = host(options.record, base, '--from', '1', '--to', str(frames), '--gif', path,
                         '--scale', str(scale), '--force', cwd=cwd)
        self.assertEqual(status, 0, f'vistador-record {base} --gif')
        return read(path)

    def assert_same_gif(self, saved, recorded, frames, what):
        """Both GIFs decoded to RGB: the same pictures, frame by frame, for as long."""
        with Image.open(io.BytesIO(saved)) as page, Image.open(io.BytesIO(recorded)) as host_gif:
            self.assertEqual(page.size, host_gif.size, what)
            self.assertEqual((page.n_frames, host_gif.n_frames), (frames, frames), what)
            for frame in range(frames):
                page.seek(frame)
                host_gif.seek(frame)
                self.assertEqual(page.info.get('duration'), host_gif.info.get('duration'), f'{what}: frame {frame + 1}')
                if page.convert('RGB').tobytes() != host_gif.convert('RGB').tobytes():
                    self.fail(f'{what}: frame {frame + 1} differs from the recorder\'s')

    def test_a_saved_gif_is_the_recorders_frame_by_frame(self):
        # The sample at 640 x 480, then a random pair dropped, at 320 x 240.
        saved = self.save_gif(3, 2)
        self.assert_same_gif(saved, self.recorded_gif(options.sample, 105, 2), 105, 'the sample at 640 x 480')
        rng = random.Random(27)
        picture = write('noise.vga', bytes(4) + bytes(rng.randrange(256) for _ in range(128 * 128)))
        colours = write('noise.pal', bytes(rng.randrange(64) for _ in range(768)))
        self.drop(picture, colours)
        self.wait_for_intro(runs=2)
        saved = self.save_gif(3, 1)
        self.assert_same_gif(saved, self.recorded_gif('noise', 105, 1, cwd=work), 105, 'a random pair at 320 x 240')
        self.assertEqual(browser.evaluate("document.getElementById('save-download').download"),
                         'noise-3s-320x240.gif')

    def test_a_saved_clip_has_the_recorders_size_rate_and_frames(self):
        browser.wait_for('window.vistador.saving.clipOffered !== null', 30, 'the clip offered or not')
        note = browser.evaluate("document.getElementById('save-note').textContent")
        # Firefox before 153 (bookworm's ESR 140) lets no WebAssembly module wait
        # for a promise: no clip there, and the control says so.
        if options.browser == 'firefox' and not browser.evaluate("typeof WebAssembly.Suspending === 'function'"):
            self.assertFalse(browser.evaluate('window.vistador.saving.clipOffered'))
            self.assertTrue(browser.evaluate("document.getElementById('save-clip').hidden"))
            self.assertIn('cannot encode a clip', note)
            self.skipTest(f'this Firefox cannot make a clip: "{note}"')
        self.assertTrue(browser.evaluate('window.vistador.saving.clipOffered'), note)
        clip = write('page.webm', self.save('#save-clip', 3))
        self.assertEqual(browser.evaluate("document.getElementById('save-download').download"),
                         'jupiter-3s-640x480.webm')
        first = os.path.join(work, 'page-clip-first.rgb')
        done = subprocess.run([options.clip_probe, clip, first], stdout=subprocess.PIPE, timeout=120)
        self.assertEqual(done.returncode, 0)
        self.assertEqual(done.stdout.decode().split(), ['vp9', '640', '480', '35/1', '105'])
        with Image.open(io.BytesIO(self.recorded_gif(options.sample, 1, 2))) as recorded:
            expected = recorded.convert('RGB').tobytes()
        shown = read(first)
        self.assertEqual(len(shown), len(expected))
        squares = sum((a - b) ** 2 for a, b in zip(shown, expected)) / len(expected)
        psnr = 99 if squares == 0 else 10 * math.log10(255 ** 2 / squares)
        # The recorder's own bound for its lossy clips.
        self.assertGreaterEqual(psnr, 30, 'the clip\'s first frame against the recorder\'s')

    def test_without_an_encoder_the_control_offers_the_gif(self):
        if options.browser != 'chromium':
            self.skipTest('only DevTools here runs a script before the page\'s')
        added = browser.send('Page.addScriptToEvaluateOnNewDocument', source='delete self.VideoEncoder;')
        try:
            self.open()
            browser.wait_for('window.vistador.saving.clipOffered !== null', 30, 'the clip offered or not')
            self.assertEqual(browser.evaluate("['save-clip', 'save-gif'].map(id => document.getElementById(id).hidden)"
                                              ".concat(window.vistador.saving.clipOffered)"), [True, False, False])
            self.assertIn('cannot encode a clip', browser.evaluate("document.getElementById('save-note').textContent"))
        finally:
            browser.send('Page.removeScriptToEvaluateOnNewDocument', identifier=added['identifier'])
        self.assertEqual(len(self.save_gif(3, 1)), len(self.recorded_gif(options.sample, 105, 1)))

    def test_stopping_a_save_leaves_nothing_and_the_page_goes_on(self):
        browser.evaluate("document.getElementById('save-length').value = '20', "
                         "document.getElementById('save-size').value = '2', true")
        browser.click_on('#save-gif')
        browser.wait_for("document.getElementById('save-progress').value > 35", 120, 'the saving under way')
        browser.click_on('#save-stop')
        self.assertFalse(browser.evaluate('window.vistador.saving.saving'))
        time.sleep(1)  # a word from the worker would have come by now
        self.assertEqual(browser.evaluate('[window.vistador.saving.saves, window.vistador.saving.url, '
                                          "document.getElementById('save-download').hidden, "
                                          "document.getElementById('save-download').hasAttribute('href')]"),
                         [0, None, True, False])
        self.assertIn('nothing was saved', browser.evaluate("document.getElementById('save-note').textContent"))
        # The program goes on, and so does a saving after it.
        browser.press('Space')
        self.wait_for_zoom()
        self.assertEqual(len(self.save_gif(3, 1)), len(self.recorded_gif(options.sample, 105, 1)))

    # ---- own pictures ----

    def test_dropped_pair_runs_as_if_typed(self):
        # The sample's picture under colours of its own: another picture to the eye.
        palette = read(options.sample + '.pal')
        picture = write('mine.vga', read(options.sample + '.vga'))
        write('mine.pal', palette[3:] + palette[:3])
        self.drop(picture, os.path.join(work, 'mine.pal'))
        self.wait_for_intro(runs=2)
        self.assertIn('Filename:mine.vga', self.console_text())
        self.assert_frame(self.zoom_to_frame(20), recorded_frame(os.path.join(work, 'mine'), 20), 20)

    def test_two_byte_picture_stops_with_runtime_error_100(self):
        write('short.vga', b'\x00\x00')
        shutil.copy(options.sample + '.pal', os.path.join(work, 'short.pal'))
        status, expected = host(options.record, '--text-only', 'short', cwd=work)
        self.assertEqual(status, 100)
        browser.choose('#files', [os.path.join(work, 'short.vga'), os.path.join(work, 'short.pal')])
        self.wait_for_intro(runs=2)
        browser.press('Space')
        browser.wait_for('window.vistador.ended', 60, 'the program\'s end')
        self.assertEqual(self.state('status'), 100)
        console = self.console_text()
        self.assertIn('Runtime error 100 at ', console)
        self.assertEqual(console, expected)

    def test_a_missing_partner_gets_the_programs_own_message(self):
        alone = write('alone.vga', read(options.sample + '.vga'))
        status, expected = host(options.record, '--text-only', 'alone', cwd=work)
        self.drop(alone)
        browser.wait_for('window.vistador.runs === 2 && window.vistador.ended', 60, 'the run\'s end')
        self.assertEqual(self.state('status'), status)
        self.assertEqual(self.console_text(), expected)
        self.assertIn('alone.pal', expected)

    def test_a_photograph_and_each_option_as_on_the_command_line(self):
        # A long name: the program's is its first 8 letters, as on DOS.
        path = photo('lake-at-dawn.png')
        self.drop(path)
        self.wait_for_intro(runs=2)
        self.assertIn('Filename:lake-at-.vga', self.console_text())
        self.assertEqual(self.conversion(), converted(path), 'the page\'s pair is not the command line\'s')
        self.assertFalse(browser.evaluate("document.getElementById('converted').hidden"))
        self.assertEqual(browser.evaluate("document.getElementById('download-pal').download"), 'lake-at-.pal')
        self.zoom_to_frame(5)
        self.assertEqual(browser.evaluate('window.vistador.videoMode()'), 0x13)
        # Each box ticked converts the same image again.
        runs = 2
        for box, flags in [('fit', ['--fit']), ('tile', ['--tile']), ('dither', ['--dither', 'floyd-steinberg'])]:
            with self.subTest(box):
                for _ in range(2):  # ticked, then unticked for the next
                    browser.click_on(f'#{box}')
                    runs += 1
                    self.wait_for_intro(runs=runs)
                    if browser.evaluate(f"document.getElementById('{box}').checked"):
                        self.assertEqual(self.conversion(), converted(path, *flags), f'--{box}')

    def test_translucent_pngs_and_a_jpeg_pair_as_on_the_command_line(self):
        rng = random.Random(15)
        width, height = 96, 64
        alphas = [0, 1, 2, 7, 64, 128, 200, 254, 255]

        def pixels(make):
            return [[make(x, y) for x in range(width)] for y in range(height)]
        palette = [rng.randrange(256) for _ in range(16 * 3)]
        cases = [
            ('rgba8.png', dict(colour_type=6, depth=8, samples=pixels(
                lambda x, y: (rng.randrange(256), rng.randrange(256), rng.randrange(256), rng.choice(alphas))))),
            ('palette4.png', dict(colour_type=3, depth=4, palette=palette, transparency=alphas,
                                  samples=pixels(lambda x, y: ((x // 6 + y // 4) % 16,)))),
            ('grey-alpha16-interlaced.png', dict(colour_type=4, depth=16, interlaced=True, samples=pixels(
                lambda x, y: (x * 683 % 65536, min(65535, rng.choice(alphas) * 257 + rng.randrange(2)))))),
            ('rgb16-keyed.png', dict(colour_type=2, depth=16, transparency=[0, 0, 0x12, 0x34, 0, 0], samples=pixels(
                lambda x, y: (0, 0x1234, 0) if (x + y) % 5 == 0 else (x * 600, y * 900, rng.randrange(65536))))),
        ]
        jpeg = os.path.join(work, 'photo.jpg')
        Image.open(photo('for-jpeg.png')).convert('RGB').save(jpeg, quality=85)
        cases.append(('photo.jpg', None))
        runs = 1
        for name, png in cases:
            with self.subTest(name):
                path = os.path.join(work, name)
                if png is not None:
                    pictures.write_png(path, width, height, **png)
                self.drop(path)
                runs += 1
                self.wait_for_intro(runs=runs)
                self.assertEqual(self.conversion(), converted(path), 'the page\'s pair is not the command line\'s')

    def test_the_last_choice_wins(self):
        big = os.path.join(work, 'big.jpg')
        if not os.path.exists(big):
            Image.effect_noise((4000, 4000), 60).convert('RGB').save(big, quality=92)
        small = photo('small.png', 240, 160)
        expected = converted(small)
        cases = [
            ('a small image dropped after a big one', lambda: None, 'Filename:small.vga'),
            ('the sample run during a conversion', lambda: browser.click_on('#sample'), 'Filename:jupiter.vga'),
        ]
        for name, then, filename in cases:
            with self.subTest(name):
                self.open()
                if filename == 'Filename:small.vga':
                    browser.drop_in_page([[(served(big), 'big.jpg')], [(served(small), 'small.png')]], 150)
                else:
                    browser.drop_in_page([[(served(big), 'big.jpg')]])
                    time.sleep(0.15)
                    then()
                browser.wait_for(f"window.vistador.consoleText.includes('{filename}')", 60, filename)
                time.sleep(3)  # longer than the big one takes
                self.assertIn(filename, self.console_text())
                self.assertNotIn('big', self.message())
                if filename == 'Filename:small.vga':
                    self.assertEqual(self.conversion(), expected)
                    self.assertEqual(browser.evaluate("document.getElementById('download-vga').download"),
                                     'small.vga')
                    preview = browser.evaluate(f"""{BASE64}(document.getElementById('preview').getContext('2d')
                        .getImageData(0, 0, 256, 256).data)""")
                    shown = base64.b64decode(preview)
                    made = base64.b64decode(browser.evaluate(f'{BASE64}(window.vistador.lastConversion.pair.preview)'))
                    self.assertEqual(shown[0:3] + shown[4 * 1000:4 * 1000 + 3], made[0:3] + made[3 * 1000:3 * 1000 + 3])

    def test_files_not_used_are_named(self):
        # The files dropped under these names: the pair or image the program runs
        # on (its name as the program opens it) and the files not used, named.
        picture = served(write('named.vga', read(options.sample + '.vga')))
        palette = served(write('named.pal', read(options.sample + '.pal')))
        first, second = served(photo('first.png', 120, 80)), served(photo('second.png', 100, 80))
        cases = [([(first, 'first.png'), (second, 'second.png')], 'first.vga', ['second.png']),
                 ([(picture, 'named.vga'), (palette, 'named.pal'), (first, 'first.png')], 'named.vga',
                  ['first.png']),
                 ([(picture, 'pic.vga'), (picture, 'pic.VGA'), (palette, 'pic.pal')], 'pic.vga', ['pic.VGA']),
                 ([(picture, 'JUPITER.VGA'), (palette, 'JUPITER.PAL')], 'JUPITER.vga', [])]
        for runs, (files, opened, ignored) in enumerate(cases, start=2):
            with self.subTest(' '.join(name for _, name in files)):
                browser.drop_in_page([files])
                self.wait_for_intro(runs=runs)
                self.assertIn(f'Filename:{opened}', self.console_text())
                message = self.message()
                if ignored:
                    self.assertIn(f'Not used: {", ".join(ignored)} (', message)
                else:
                    self.assertNotIn('Not used', message)

    def test_bad_input_gets_a_message_and_the_page_goes_on(self):
        cases = [
            ('broken.png', b'\x89PNG\r\n\x1a\n' + b'not really' * 50, 'a damaged or cut-short PNG image'),
            ('broken.jpg', b'\xff\xd8\xff\xe0' + b'not really' * 50, 'not an image'),
            ('huge.png', png_of_one_colour(5000, 4000), 'too large'),
        ]
        for name, data, words in cases:
            with self.subTest(name):
                self.drop(write(name, data))
                self.wait_for_message(name)
                self.assertIn(words, self.message())
                self.assertEqual(self.state('runs'), 1)
                self.assertEqual(self.state('waitingFor'), 'halt')

    # ---- share, load, offline ----

    def test_a_shared_link_runs_the_same_pair(self):
        path = photo('link.png')
        self.drop(path)
        self.wait_for_intro(runs=2)
        browser.click_on('#share')
        link = browser.wait_for('window.vistador.lastLink', 30, 'the link')
        self.assertIn('#n=link&p=', link)
        browser.open('about:blank')
        self.open(link)
        self.assertIn('Filename:link.vga', self.console_text())
        self.assertEqual(self.page_pair()[1:], converted(path), 'the link\'s pair is not the picture\'s')
        # The linked picture's files to download, as a converted one's.
        self.assertFalse(browser.evaluate("document.getElementById('converted').hidden"), 'no downloads')
        self.assertEqual(browser.evaluate("document.getElementById('download-vga').download"), 'link.vga')
        # What a chat app shows of the link: a title, a description, a preview.
        tags = browser.evaluate("Object.fromEntries([...document.querySelectorAll('meta[property], meta[name]')]"
                                ".map(m => [m.getAttribute('property') || m.name, m.content]))")
        for tag in ['description', 'og:title', 'og:description', 'og:image']:
            self.assertTrue(tags.get(tag), f'no {tag} in the page\'s head')
        self.assertTrue(browser.evaluate(f"fetch(new URL({json.dumps(tags['og:image'])}, location.href))"
                                         ".then(r => r.ok && r.headers.get('content-type').startsWith('image/'))"),
                        'the preview image is not served')

        # Shared again: the same link, one fragment.
        browser.evaluate('(window.vistador.lastLink = null, true)')
        browser.click_on('#share')
        self.assertEqual(browser.wait_for('window.vistador.lastLink', 30, 'the link again'), link)

        fragment = link[link.index('#'):]
        pair = b''.join(converted(path))
        link_text = lambda packed: base64.urlsafe_b64encode(packed).decode().rstrip('=')

        def raw(data, then=b''):
            # `then` after a full flush: packed with no reference back, a literal.
            packer = zlib.compressobj(9, zlib.DEFLATED, -15)
            return packer.compress(data) + packer.flush(zlib.Z_FULL_FLUSH) + packer.compress(then) + packer.flush()
        # One picture byte other than the pair's, in a stream that is whole but
        # for its check value: only the check tells.
        other = bytearray(pair)
        other[9000] ^= 1
        wrong_check = zlib.compress(bytes(other))[:-4] + zlib.compress(pair)[-4:]
        data = fragment[fragment.index('&p=') + 3:]
        cut = len(data) - 40 - (len(data) - 40) % 4 + 1
        for name, damaged in [('cut short', fragment[:-40]),
                              ('cut to a length base64 never has', '#n=link&p=' + data[:cut]),
                              ('a pair one byte long', '#n=link&p=' + link_text(zlib.compress(pair + b'\0'))),
                              ('an older pair one byte long', '#name=link&pair=' + link_text(raw(pair, b'\xa5'))),
                              ('a byte after the stream', '#n=link&p=' + link_text(zlib.compress(pair) + b'\0')),
                              ('a stray character', fragment[:-10] + '*' + fragment[-9:]),
                              ('a byte of the picture changed', '#n=link&p=' + link_text(wrong_check)),
                              ('a pair one byte short', '#name=link&pair=' + link_text(raw(pair[:-1])))]:
            with self.subTest(name):
                runs = self.state('runs')
                browser.evaluate(f'location.hash = {json.dumps(damaged)}')
                self.wait_for_intro(runs=runs + 1)
                self.assertIn('damaged', self.message())
                self.assertIn('Filename:jupiter.vga', self.console_text())
        # A link made before links had a check value still opens its pair.
        runs = self.state('runs')
        browser.evaluate(f"location.hash = {json.dumps('#name=older&pair=' + link_text(raw(pair)))}")
        self.wait_for_intro(runs=runs + 1)
        self.assertIn('Filename:older.vga', self.console_text())
        self.assertEqual(self.page_pair()[1:], converted(path), 'the older link\'s pair is not the picture\'s')

    def test_a_module_that_fails_to_load_is_named(self):
        broken = devtools.SiteServer(options.site, missing={'vistador.wasm'})
        try:
            browser.open(broken.url)
            browser.wait_for("document.getElementById('loading').classList.contains('problem')", 30, 'the problem')
            text = browser.evaluate("document.getElementById('loading').textContent")
            self.assertIn('could not load the program', text)
            self.assertIn('vistador.wasm', text)
        finally:
            broken.close()

    def test_after_one_visit_it_runs_offline(self):
        own = devtools.SiteServer(deploy.copy_site(options.site, os.path.join(work, 'site')))
        port = own.server.server_address[1]
        try:
            self.open(own.url)
            self.wait_for_cache(deploy.build_of(options.site))
        finally:
            own.close()
        # The server is gone: the page still opens, and runs.
        self.open(f'http://127.0.0.1:{port}/')
        browser.press('Space')
        self.wait_for_zoom()

    # ---- deployments: the service worker never serves a mix ----

    def cache_name(self, build, url=None):
        return f'vistador {url or browser.evaluate("location.href").split("#")[0].split("?")[0]} {build}'

    def wait_for_cache(self, build, url=None):
        """The build's cache, once the worker that fills it is installed (the
        cache is there from the install's start, its files only at its end)."""
        name = self.cache_name(build, url)
        browser.wait_for(f"caches.has({json.dumps(name)}).then(has => has && navigator.serviceWorker"
                         ".getRegistrations().then(all => all.every(r => !r.installing)))", 30, f'the cache {name}')
        return name

    def cached(self, cache, name):
        """A file's bytes in a cache, None where it holds none."""
        text = browser.evaluate(f"""caches.open({json.dumps(cache)}).then(c => c.match({json.dumps(name)}))
            .then(r => r ? r.arrayBuffer().then(bytes => {BASE64}(new Uint8Array(bytes))) : null)""")
        return None if text is None else base64.b64decode(text)

    def update_worker(self):
        """The page asks for its worker's update (which ends before the new
        worker's install does)."""
        browser.evaluate('navigator.serviceWorker.getRegistration().then(r => r.update()).then(() => true)')

    def controlled_page(self, url):
        """The page at `url` once its worker is in charge of it (the second visit)."""
        self.open(url)
        browser.wait_for('navigator.serviceWorker.ready.then(() => true)', 30, 'the service worker')
        self.open(url)
        browser.wait_for('navigator.serviceWorker.controller !== null', 30, 'a page the worker serves')

    def test_a_deploy_in_name_order_never_serves_a_mix(self):
        # The new sw.js reaches the server before the style sheet it lists: its
        # install fails, says so, and a visit once the rest is there recovers.
        served = deploy.copy_site(options.site, os.path.join(work, 'served'))
        later = os.path.join(work, 'later')
        build = deploy.later_build(options.site, later, 'a later build')
        own = devtools.SiteServer(served)
        try:
            self.controlled_page(own.url)
            old_cache = self.wait_for_cache(deploy.build_of(options.site))

            def after_each(name):
                if name == 'sw.js':
                    self.update_worker()
                    browser.wait_for("document.getElementById('site-note').textContent.includes('could not be kept')",
                                     30, 'the failed install said')
                    self.assertFalse(browser.evaluate(f'caches.has({json.dumps(self.cache_name(build))})'),
                                     'a cache of files of two builds')
            deploy.deploy_in_name_order(later, served, after_each)
            self.assertIn('vistador.css on the server is not the file of this build', self.site_note())
            self.assertEqual(self.cached(old_cache, 'vistador.css'), read(os.path.join(options.site, 'vistador.css')))
            self.update_worker()
            new_cache = self.wait_for_cache(build)
            for name in ('vistador.css', 'index.html', 'vistador.js', 'vistador-convert.wasm'):
                self.assertEqual(self.cached(new_cache, name), read(os.path.join(later, name)), name)
            self.open(own.url)
            self.assertIn('a later build', browser.evaluate("fetch('vistador.css').then(r => r.text())"))
        finally:
            own.close()

    def test_two_copies_on_one_origin_keep_their_caches(self):
        root = os.path.join(work, 'two')
        shutil.rmtree(root, ignore_errors=True)
        deploy.copy_site(options.site, os.path.join(root, 'stable'))
        beta_build = deploy.later_build(options.site, os.path.join(root, 'beta'), 'the beta')
        own = devtools.SiteServer(root)
        port = own.server.server_address[1]
        copies = [('stable/', deploy.build_of(options.site)), ('beta/', beta_build)]
        try:
            for path, build in copies:
                self.controlled_page(own.url + path)
                self.wait_for_cache(build, own.url + path)
            names = browser.evaluate('caches.keys()')
            for path, build in copies:
                self.assertIn(self.cache_name(build, own.url + path), names)
        finally:
            own.close()
        for path, _ in copies:
            with self.subTest(f'{path} offline'):
                self.open(f'http://127.0.0.1:{port}/{path}')
                self.assertEqual('the beta' in browser.evaluate("fetch('vistador.css').then(r => r.text())"),
                                 path == 'beta/')

    def test_a_failed_install_is_said_and_leaves_no_cache(self):
        own = devtools.SiteServer(options.site, missing={'manifest.webmanifest'})
        try:
            self.open(own.url)
            browser.wait_for("document.getElementById('site-note').textContent !== ''", 30, 'the note')
            self.assertIn('could not be kept for offline use (manifest.webmanifest could not be fetched (404))',
                          self.site_note())
            self.assertEqual(browser.evaluate('caches.keys()'), [])
            self.assertEqual(self.state('waitingFor'), 'halt')
        finally:
            own.close()

    def test_an_open_page_keeps_its_build_until_reloaded(self):
        # The later build's converter is no module at all: a page that still
        # converts after the update has its own build's.
        served = deploy.copy_site(options.site, os.path.join(work, 'open'))
        later = os.path.join(work, 'open-later')
        deploy.copy_site(options.site, later)
        with open(os.path.join(later, 'vistador.css'), 'a') as file:
            file.write('\n/* a later build */\n')
        with open(os.path.join(later, 'vistador-convert.wasm'), 'wb') as file:
            file.write(b'not a module')
        build = deploy.stamp(later)
        own = devtools.SiteServer(served, test_files=work)
        try:
            self.controlled_page(own.url)
            deploy.deploy_in_name_order(later, served)
            self.update_worker()
            browser.wait_for("document.getElementById('site-note').textContent.includes('reload')", 30,
                             'the new version said')
            self.wait_for_cache(build)
            self.assertNotIn('a later build', browser.evaluate("fetch('vistador.css').then(r => r.text())"))
            browser.drop([photo('open.png', 120, 90)], lambda path: own.url + 'test-files/' + os.path.basename(path))
            self.wait_for_intro(runs=2)
            self.assertIn('Filename:open.vga', self.console_text())
            self.open(own.url)
            self.assertIn('a later build', browser.evaluate("fetch('vistador.css').then(r => r.text())"))
        finally:
            own.close()

    # ---- hostile input ----

    def timed_drop(self, path, name, words):
        """Drops one file as the page sees a drop: (ms until the message says
        `words`, MB more the browser held at its peak meanwhile)."""
        browser.evaluate(f"""(async () => {{
          window.held = new File([await (await fetch({json.dumps(served(path))})).blob()], {json.dumps(name)});
          return true;
        }})()""")
        act = """() => {
          const carried = new DataTransfer();
          carried.items.add(window.held);
          for (const kind of ['dragenter', 'dragover', 'drop'])
            document.body.dispatchEvent(new DragEvent(kind, {dataTransfer: carried, bubbles: true, cancelable: true}));
        }"""
        with measure.PeakMemory(browser.process.pid) as peak:
            took = browser.evaluate(f'{measure.TIMED}({act}, text => text.includes({json.dumps(words)}))')
        browser.evaluate('(window.held = null, true)')
        return took, peak.rise / 1e6

    def test_bombs_and_floods_of_chunks_are_refused_at_once(self):
        cases = [(f'bomb-{size / 1e6:.0f}mb.png', lambda size=size: png_corpus.bomb(size),
                  'more image data than the image holds') for size in (2_000_000, 4_000_000, 67_108_864)]
        cases.append(('empty-chunks.png', lambda: png_corpus.empty_chunks(64_000_000), 'empty chunks'))
        for name, make, words in cases:
            with self.subTest(name):
                path = os.path.join(work, name)
                if not os.path.exists(path):
                    write(name, make())
                took, more = self.timed_drop(path, name, words)
                self.assertIn(f'The page refuses {name}: ', self.message())
                self.assertEqual(self.state('runs'), 1)
                figure(f'{name} ({os.path.getsize(path) / 1e6:.1f} MB): refused in {took:.0f} ms, '
                       f'{more:.0f} MB more memory')

    def link_taken(self, fragment, words):
        """The page's time and memory over a link (until its message has
        `words`): (ms, MB more)."""
        browser.evaluate(f'(window.fragment = {json.dumps(fragment)}, true)')
        act = '() => { location.hash = window.fragment; window.fragment = null; window.linked = location.href; }'
        with measure.PeakMemory(browser.process.pid) as peak:
            took = browser.evaluate(f'{measure.TIMED}({act}, text => text.includes({json.dumps(words)}))')
        return took, peak.rise / 1e6

    def test_link_bombs_are_refused_unread(self):
        # A page of its own with no script at all: what the browser itself takes
        # for so long an address, until its hashchange.
        write('plain.html', b'<!DOCTYPE html><title>plain</title><p id="message"></p>'
                            b'<script>onhashchange = () => message.textContent = "changed";</script>')
        page = server.url + options.query
        longest = LONGEST_ADDRESS[browser.name] - len(page)
        cases = [('the longest link the browser takes', longest, 'longer than any picture'),
                 ('a link of a pair\'s length', 22800, 'damaged')]
        for name, length, words in cases:
            with self.subTest(name):
                # A whole stream, as long as the address takes, in base64url.
                packed = png_corpus.zeros_stream((length - 16) * 3 // 4 - 16400, raw=True)
                fragment = '#name=bomb&pair=' + base64.urlsafe_b64encode(packed).decode().rstrip('=')
                plain = served(os.path.join(work, 'plain.html'))
                browser.open(plain)
                alone, alone_more = self.link_taken(fragment[:len(fragment) - len(plain) + len(page)], 'changed')
                self.open()
                runs = self.state('runs')
                took, more = self.link_taken(fragment, words)
                self.wait_for_intro(runs=runs + 1)
                self.assertEqual(browser.evaluate('window.linked.length'), len(page) + len(fragment))
                self.assertIn('here is the sample instead', self.message())
                self.assertIn('Filename:jupiter.vga', self.console_text())
                figure(f'{name} ({len(fragment):,} characters): refused in {took:.0f} ms, {more:.0f} MB more '
                       f'memory (a page with no script: {alone:.0f} ms, {alone_more:.0f} MB)')

    def test_a_big_image_is_decoded_away_from_the_page(self):
        path = os.path.join(work, 'sixteen-mp.png')
        if not os.path.exists(path):
            write('sixteen-mp.png', png_of_noise(4000, 4000))
        browser.evaluate(measure.WATCH_STALLS)
        self.drop(path)
        browser.wait_for("document.getElementById('message').textContent.startsWith('Decoding sixteen-mp.png')",
                         60, 'the progress state')
        self.wait_for_intro(runs=2)
        stall = browser.evaluate('window.stalls.stop()')
        self.assertEqual(self.state('picturesIn'), 'page' if 'worker=off' in options.query else 'worker')
        self.assertIn('Filename:sixteen-.vga', self.console_text())
        figure(f'a 4000 x 4000 PNG decoded and converted: the page\'s thread held at most {stall:.0f} ms at a time')

    def test_without_a_worker_the_page_decodes_the_same(self):
        path = os.path.join(work, 'rgb16-keyed.png')
        rng = random.Random(17)
        pictures.write_png(path, 60, 40, 2, 16, [[(x * 1000, y * 1500, rng.randrange(65536)) for x in range(60)]
                                                 for y in range(40)], transparency=[0, 0, 0x12, 0x34, 0, 0])
        self.open(server.url + '?worker=off')
        self.drop(path)
        self.wait_for_intro(runs=2)
        self.assertEqual(self.state('picturesIn'), 'page')
        self.assertEqual(self.conversion(), converted(path), 'the page\'s pair is not the command line\'s')

    def test_the_page_runs_without_site_data(self):
        kind = devtools.Chromium if options.browser == 'chromium' else bidi.Firefox
        blocked = kind(width=WIDTH, height=HEIGHT, site_data=False)
        try:
            blocked.open(server.url)
            blocked.wait_for("window.vistador && window.vistador.waitingFor === 'halt'", 60, 'the intro')
            blocked.wait_for("document.getElementById('site-note').textContent !== ''", 30, 'the note')
            self.assertIn('Offline use is unavailable', blocked.evaluate(
                "document.getElementById('site-note').textContent"))
            blocked.click_on('#scaling')
            self.assertEqual(blocked.evaluate("document.getElementById('scaling').textContent"), 'Size: sharp pixels')
            blocked.open(server.url)
            blocked.wait_for("window.vistador && window.vistador.waitingFor === 'halt'", 60, 'the intro again')
            self.assertEqual(blocked.evaluate("document.getElementById('scaling').textContent"),
                             'Size: fit', 'a choice remembered without site data')
        finally:
            blocked.close()

    def test_files_the_browser_cannot_read_are_named(self):
        folder = os.path.join(work, 'unreadable')
        shutil.rmtree(folder, ignore_errors=True)
        for name in ('holiday', 'folder.vga'):
            os.makedirs(os.path.join(folder, name))
        shutil.copy(options.sample + '.pal', os.path.join(folder, 'folder.pal'))
        shutil.copy(photo('gone.png', 60, 40), os.path.join(folder, 'gone.png'))
        for extension in ('.vga', '.pal'):
            shutil.copy(options.sample + extension, os.path.join(folder, 'lost' + extension))
        at = lambda *names: [os.path.join(folder, name) for name in names]
        cases = [('a folder dropped as an image', at('holiday'), [], 'holiday could not be read'),
                 ('a folder named as a picture', at('folder.vga', 'folder.pal'), [], 'folder.vga could not be read'),
                 ('an image gone before it is read', at('gone.png'), at('gone.png'), 'gone.png could not be read'),
                 ('a picture gone before it is read', at('lost.vga', 'lost.pal'), at('lost.vga'),
                  'lost.vga could not be read')]
        # The files are the driver's, on an input of the test's own the page
        # does not listen to; some go from the disk before the drop.
        browser.evaluate("""(() => {
          const input = Object.assign(document.createElement('input'), {type: 'file', multiple: true, id: 'held'});
          document.body.append(input);
          return true;
        })()""")
        for name, paths, removed, words in cases:
            with self.subTest(name):
                try:
                    browser.choose('#held', paths)
                except devtools.ProtocolError as error:
                    self.skipTest(f'{browser.name}\'s driver gives the page no folder: {error}')
                for path in removed:
                    os.remove(path)
                browser.evaluate("""(() => {
                  const carried = new DataTransfer();
                  for (const file of document.getElementById('held').files) carried.items.add(file);
                  for (const kind of ['dragenter', 'dragover', 'drop'])
                    document.body.dispatchEvent(new DragEvent(kind, {dataTransfer: carried, bubbles: true,
                                                                     cancelable: true}));
                  return true;
                })()""")
                self.assertIn(words, self.wait_for_message(words))
                self.assertEqual(self.state('runs'), 1)

    def test_a_fragment_without_a_pair_clears_the_last_picture(self):
        self.drop(photo('cleared.png', 120, 80))
        self.wait_for_intro(runs=2)
        for runs, fragment in enumerate(['#foo', '#'], start=3):
            with self.subTest(fragment):
                browser.evaluate(f'(location.hash = {json.dumps(fragment)}, true)')
                self.wait_for_intro(runs=runs)
                self.assertIn('Filename:jupiter.vga', self.console_text())
                self.assertEqual(self.message(), '')
                self.assertTrue(browser.evaluate("document.getElementById('converted').hidden"))

    def test_a_file_too_large_but_left_out_refuses_nothing(self):
        big = os.path.join(work, 'huge.bin')
        with open(big, 'wb') as file:
            file.truncate(67_108_865)
        picture = write('kept.vga', read(options.sample + '.vga'))
        palette = write('kept.pal', read(options.sample + '.pal'))
        self.drop(picture, palette, big)
        self.wait_for_intro(runs=2)
        self.assertIn('Not used: huge.bin', self.message())
        self.assertIn('Filename:kept.vga', self.console_text())

    def test_the_note_of_files_left_out_stays_when_the_program_ends_at_once(self):
        palette = write('lonely.pal', read(options.sample + '.pal'))
        self.drop(palette, photo('beside.png', 60, 40))
        browser.wait_for('window.vistador.runs === 2 && window.vistador.ended', 60, 'the run\'s end')
        self.assertIn('The program ended with status', self.message())
        self.assertIn('Not used: beside.png', self.message())

    def test_a_pair_named_longer_than_the_program_takes_runs(self):
        base = 'é' * 130  # 260 bytes, more than a name on this machine can have
        for extension, source in (('.vga', options.sample + '.vga'), ('.pal', options.sample + '.pal')):
            shutil.copy(source, os.path.join(work, 'long' + extension))
        browser.drop_in_page([[(served(os.path.join(work, 'long.vga')), base + '.vga'),
                               (served(os.path.join(work, 'long.pal')), base + '.pal')]])
        self.wait_for_intro(runs=2)
        console = self.console_text()
        self.assertIn('Filename:' + 'é' * 125 + '.vga', console)
        self.assertNotIn('\ufffd', console)

    def test_opened_as_a_file_it_says_it_must_be_served(self):
        browser.open('file://' + os.path.abspath(os.path.join(options.site, 'index.html')))
        browser.wait_for("document.getElementById('message').textContent !== ''", 60, 'the message')
        self.assertIn('must be served', self.message())
        self.assertIn('python3 -m http.server', self.message())


def main():
    global options
    parser = argparse.ArgumentParser()
    parser.add_argument('--browser', choices=['chromium', 'firefox'], default='chromium')
    for name in ('site', 'record', 'convert', 'make-photo', 'clip-probe', 'font', 'sample'):
        parser.add_argument('--' + name, required=True)
    # The page's own address query: ?worker=off&gpu=off runs it as a browser
    # without a worker that draws, or without a GPU, does.
    parser.add_argument('--query', default='')
    parser.add_argument('--screenshot')
    parser.add_argument('--desktop-screenshot')
    parser.add_argument('--large-screenshot')
    parser.add_argument('--sideways-screenshot')
    parser.add_argument('--phone-screenshot')
    parser.add_argument('--notes', help='where the figures measured are written')
    options, rest = parser.parse_known_args()
    for name in ('site', 'record', 'convert', 'make_photo', 'clip_probe', 'font', 'sample', 'screenshot',
                 'phone_screenshot', 'notes'):
        if getattr(options, name):
            setattr(options, name, os.path.abspath(getattr(options, name)))
    if not os.path.exists(os.path.join(options.site, 'vistador.wasm')):
        sys.exit(f'no site in {options.site}: build it with "make web"')
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)


if __name__ == '__main__':
    main()
