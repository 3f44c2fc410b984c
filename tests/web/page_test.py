#!/usr/bin/python3
"""The page in a real browser: Debian's Chromium, headless, on the built site served
from 127.0.0.1. Each test opens the page afresh; what the page shows is checked
against what the host build of the same program writes and draws.

  page_test.py --site DIR --record vistador-record --convert vistador-convert
               --make-photo make-photo --font text_font.h --sample assets/jupiter
               [--screenshot FILE.png]
"""

import sys

sys.dont_write_bytecode = True

import argparse
import base64
import os
import shutil
import struct
import subprocess
import tempfile
import time
import unittest
import zlib

import devtools
import pictures

options = None
server = None
browser = None
font = None
work = None

READ_CANVAS = """(() => {
  const canvas = document.getElementById('monitor');
  const bytes = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
  let text = '';
  for (let i = 0; i < bytes.length; i += 0x8000)
    text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
  return [canvas.width, canvas.height, btoa(text)];
})()"""

# The rows of the canvas that change first, looked at on every animation frame
# for up to 5 s, in the page itself: a look from here takes long enough on a
# busy machine to fall into the same phase of the cursor's blink every time.
CANVAS_CHANGE = """new Promise(done => {
  const canvas = document.getElementById('monitor');
  const context = canvas.getContext('2d');
  const look = () => context.getImageData(0, 0, canvas.width, canvas.height).data;
  const first = look(), rowBytes = canvas.width * 4, until = performance.now() + 5000;
  const next = () => {
    const later = look(), rows = [];
    for (let y = 0; y < canvas.height; y++)
      for (let i = y * rowBytes; i < (y + 1) * rowBytes; i++)
        if (later[i] !== first[i]) { rows.push(y); break; }
    if (rows.length > 0 || performance.now() > until)
      done([canvas.width / 640, rows]);
    else
      requestAnimationFrame(next);
  };
  requestAnimationFrame(next);
})"""

# Two animation frames: the canvas shows what the machine held before them.
NEXT_DRAWINGS = 'new Promise(done => requestAnimationFrame(() => requestAnimationFrame(() => done(true))))'

BASE64 = """(bytes => {
  let text = '';
  for (let i = 0; i < bytes.length; i += 0x8000)
    text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
  return btoa(text);
})"""

KEYS = {'Space': (' ', 32, ' '), 'Escape': ('Escape', 27, None)}


def setUpModule():
    global server, browser, font, work
    work = tempfile.mkdtemp(prefix='vistador-page-test-')
    font = pictures.Font(options.font)
    server = devtools.SiteServer(options.site)
    browser = devtools.Browser(width=1600, height=1300)
    browser.send('Performance.enable')


def tearDownModule():
    if browser is not None:
        browser.close()
    if server is not None:
        server.close()
    shutil.rmtree(work, ignore_errors=True)


def host(*command, cwd=None):
    """A host tool's run to its end: (status, standard output without CRs)."""
    done = subprocess.run(command, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          timeout=240)
    return done.returncode, done.stdout.decode().replace('\r', '')


def recorded_frame(base, frame):
    """The host's frame of the zoom of BASE, as the recorder draws it: 400 rows of 320 RGB."""
    prefix = os.path.join(work, os.path.basename(base) + '-frame')
    status, _ = host(options.record, base, '--frame', str(frame), '--out', prefix)
    if status != 0:
        raise AssertionError(f'vistador-record {base} ended with status {status}')
    width, height, rows = pictures.read_png(f'{prefix}-{frame}.png')
    assert (width, height) == (320, 400)
    return rows


def png_of_one_colour(width, height):
    """A PNG of width x height grey pixels: small to send, large once decoded."""
    def chunk(kind, body):
        return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body))
    rows = (b'\x00' + b'\x80' * (width * 3)) * height
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(rows, 9)) + chunk(b'IEND', b''))


def read(path):
    with open(path, 'rb') as file:
        return file.read()


def write(name, data):
    path = os.path.join(work, name)
    with open(path, 'wb') as file:
        file.write(data)
    return path


class PageTest(unittest.TestCase):
    def setUp(self):
        browser.open(server.url)
        self.wait_for_intro()

    # ---- helpers ----

    def state(self, name):
        return browser.evaluate(f'window.vistador.{name}')

    def wait_for_intro(self, runs=None):
        condition = "window.vistador && window.vistador.waitingFor === 'halt'"
        if runs is not None:
            condition += f' && window.vistador.runs === {runs}'
        browser.wait_for(condition, 60, 'the program waiting for Space')

    def hold(self, code):
        # As a person types: the key stays down for a few of the program's frames.
        key, virtual, text = KEYS[code]
        browser.key(code, key, virtual, True, text)
        time.sleep(0.15)
        browser.key(code, key, virtual, False)

    def canvas(self):
        browser.evaluate(NEXT_DRAWINGS)
        width, height, data = browser.evaluate(READ_CANVAS)
        return pictures.Canvas(width, height, base64.b64decode(data))

    def console_text(self):
        return browser.evaluate("document.getElementById('console').textContent")

    def message(self):
        return browser.evaluate("document.getElementById('message').textContent")

    def drop(self, *paths):
        for kind in ('dragEnter', 'dragOver', 'drop'):
            browser.send('Input.dispatchDragEvent', type=kind, x=400, y=400,
                         data={'items': [], 'files': list(paths), 'dragOperationsMask': 1})

    def choose(self, *paths):
        document = browser.send('DOM.getDocument')
        node = browser.send('DOM.querySelector', nodeId=document['root']['nodeId'],
                            selector='#files')
        browser.send('DOM.setFileInputFiles', files=list(paths), nodeId=node['nodeId'])

    def zoom_to_frame(self, frame):
        """Space, then the picture on show right after frame `frame`, held there."""
        browser.evaluate(f'window.vistador.freezeAfter({frame})')
        self.hold('Space')
        browser.wait_for('window.vistador.frozen', 60, f'frame {frame} of the zoom')
        return self.canvas()

    def assert_frame(self, canvas, expected, frame):
        rows = canvas.graphics_rows()
        wrong = [line for line in range(400) if rows[line] != expected[line]]
        self.assertFalse(wrong, f'frame {frame}: {len(wrong)} scan lines differ from the host '
                                f'core\'s, the first {wrong[:5]}')

    def assert_screen_shows(self, console):
        lines = console.rstrip('\n').split('\n')
        shown = self.canvas().text_rows(font)
        self.assertEqual(shown[:len(lines)], [line.rstrip() for line in lines])

    # ---- tests ----

    def test_intro_zoom_and_closing_line_as_on_the_host(self):
        _, host_intro = host(options.record, os.path.basename(options.sample), '--frame', '0',
                             '--out', os.path.join(work, 'intro'), cwd=os.path.dirname(options.sample))
        console = self.console_text()
        self.assertTrue(host_intro.startswith(console), f'page: {console!r}\nhost: {host_intro!r}')
        self.assertIn('Press Space to continue.', console)
        self.assert_screen_shows(console)

        # Waiting for Space the program is halted: nothing wakes it, the page idles.
        before, start = browser.metrics(), time.monotonic()
        resumes = self.state('resumes')
        time.sleep(2)
        busy = browser.metrics()['TaskDuration'] - before['TaskDuration']
        self.assertEqual(self.state('resumes'), resumes, 'the halted program was woken')
        self.assertLess(busy, 0.5 * (time.monotonic() - start), 'the page was busy while waiting')

        # The cursor blinks meanwhile: the canvas changes in the cursor's cell alone.
        scale, changed = browser.evaluate(CANVAS_CHANGE)
        self.assertTrue(changed, 'the cursor did not blink')
        cells = {(y // scale * 400 // 480) // 16 for y in changed}
        self.assertEqual(len(cells), 1, f'rows of text {sorted(cells)} changed with the blink')

        canvas = self.zoom_to_frame(30)
        self.assertEqual(browser.evaluate('window.scrollY'), 0, 'Space scrolled the page')
        self.assertTrue(canvas.sharp(), 'the monitor\'s pixels are not equal blocks')
        self.assert_frame(canvas, recorded_frame(options.sample, 30), 30)
        if options.screenshot:
            browser.screenshot(options.screenshot)
        browser.evaluate('window.vistador.freezeAfter(75)')
        browser.evaluate('window.vistador.unfreeze()')
        browser.wait_for('window.vistador.frozen', 60, 'frame 75 of the zoom')
        self.assert_frame(self.canvas(), recorded_frame(options.sample, 75), 75)

        browser.evaluate('window.vistador.freezeAfter(0)')
        browser.evaluate('window.vistador.unfreeze()')
        self.hold('Escape')
        browser.wait_for('window.vistador.ended', 60, 'the program\'s end')
        self.assertEqual(self.state('status'), 0)
        console = self.console_text()
        self.assertTrue(console.endswith('Vistador v1.0:Program terminated\n'), console[-200:])
        self.assertEqual(self.canvas().text_rows(font)[0], 'Vistador v1.0:Program terminated')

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
        status, expected = host(options.record, 'short', cwd=work)
        self.assertEqual(status, 100)
        self.choose(os.path.join(work, 'short.vga'), os.path.join(work, 'short.pal'))
        self.wait_for_intro(runs=2)
        self.hold('Space')
        browser.wait_for('window.vistador.ended', 60, 'the program\'s end')
        self.assertEqual(self.state('status'), 100)
        console = self.console_text()
        self.assertIn('Runtime error 100 at ', console)
        self.assertEqual(console, expected)

    def test_a_missing_partner_gets_the_programs_own_message(self):
        alone = write('alone.vga', read(options.sample + '.vga'))
        status, expected = host(options.record, 'alone', cwd=work)
        self.drop(alone)
        browser.wait_for('window.vistador.runs === 2 && window.vistador.ended', 60, 'the run\'s end')
        self.assertEqual(self.state('status'), status)
        self.assertEqual(self.console_text(), expected)
        self.assertIn('alone.pal', expected)

    def test_dropped_photograph_is_converted_as_on_the_command_line_and_zoomed(self):
        photo = os.path.join(work, 'lake.png')
        subprocess.run([options.make_photo, photo, '480', '320'], check=True, timeout=120)
        status, _ = host(options.convert, photo, os.path.join(work, 'lake'))
        self.assertEqual(status, 0)
        self.drop(photo)
        self.wait_for_intro(runs=2)
        self.assertIn('Filename:lake.vga', self.console_text())
        for kind in ('vga', 'pal'):
            page = base64.b64decode(browser.evaluate(
                f'{BASE64}(window.vistador.lastConversion.pair.{kind})'))
            self.assertEqual(page, read(os.path.join(work, f'lake.{kind}')),
                             f'the page\'s lake.{kind} is not the command line\'s')
        self.assertFalse(browser.evaluate("document.getElementById('converted').hidden"))
        self.assertEqual(browser.evaluate("document.getElementById('download-pal').download"), 'lake.pal')
        self.zoom_to_frame(5)
        self.assertEqual(browser.evaluate('window.vistador.videoMode()'), 0x13)

    def test_bad_input_gets_a_message_and_the_page_goes_on(self):
        cases = [
            ('broken.png', b'\x89PNG\r\n\x1a\n' + b'not really' * 50, 'not an image'),
            ('huge.png', png_of_one_colour(5000, 4000), 'too large'),
        ]
        for name, data, words in cases:
            with self.subTest(name):
                self.drop(write(name, data))
                browser.wait_for(f"document.getElementById('message').textContent.includes('{name}') && "
                                 "!document.getElementById('message').textContent.startsWith('Converting')",
                                 60, f'a message on {name}')
                self.assertIn(words, self.message())
                self.assertEqual(self.state('runs'), 1)
                self.assertEqual(self.state('waitingFor'), 'halt')

    def test_opened_as_a_file_it_says_it_must_be_served(self):
        browser.open('file://' + os.path.abspath(os.path.join(options.site, 'index.html')))
        browser.wait_for("document.getElementById('message').textContent !== ''", 60, 'the message')
        self.assertIn('must be served', self.message())
        self.assertIn('python3 -m http.server', self.message())


def main():
    global options
    parser = argparse.ArgumentParser()
    for name in ('site', 'record', 'convert', 'make-photo', 'font', 'sample'):
        parser.add_argument('--' + name, required=True)
    parser.add_argument('--screenshot')
    options, rest = parser.parse_known_args()
    for name in ('site', 'record', 'convert', 'make_photo', 'font', 'sample', 'screenshot'):
        if getattr(options, name):
            setattr(options, name, os.path.abspath(getattr(options, name)))
    if not os.path.exists(os.path.join(options.site, 'vistador.wasm')):
        sys.exit(f'no site in {options.site}: build it with "make web"')
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)


if __name__ == '__main__':
    main()
