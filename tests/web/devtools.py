"""Debian's Chromium, headless, driven through the DevTools protocol, and a static
file server for the site it opens. Used by the page's test and its measurements;
bidi.py drives Firefox with the same methods (browser.py has what they share)."""

import base64
import functools
import http.server
import json
import os
import subprocess
import tempfile
import threading
import time
import urllib.request

import websocket

import browser


class SiteServer:
    """Serves a folder on 127.0.0.1 at a port of the system's choosing, and
    another folder under /test-files/ when given (what a test drops in the
    page). The .wasm files go out as application/octet-stream: the page must not
    depend on a server that knows application/wasm. Names in `missing` are
    answered 404, as from a server that lost them."""

    def __init__(self, folder, test_files=None, missing=()):
        class Handler(http.server.SimpleHTTPRequestHandler):
            extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                              '.wasm': 'application/octet-stream'}

            def translate_path(self, path):
                if test_files and path.startswith('/test-files/'):
                    name = os.path.basename(path.split('?')[0])
                    return os.path.join(test_files, name)
                return super().translate_path(path)

            def send_head(self):
                if os.path.basename(self.path.split('?')[0]) in missing:
                    self.send_error(404)
                    return None
                return super().send_head()

            def log_message(self, *args):
                pass

        handler = functools.partial(Handler, directory=folder)
        self.server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), handler)
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()
        self.url = f'http://127.0.0.1:{self.server.server_address[1]}/'

    def close(self):
        self.server.shutdown()
        self.server.server_close()


ProtocolError = browser.ProtocolError


class Chromium(browser.Browser):
    """One headless Chromium with one page, on a profile of its own."""

    name = 'chromium'
    # What this browser offers the page's test.
    has = {'touch', 'coarse pointer', 'keyboard lock', 'main-thread time', 'real drop'}

    def __init__(self, width=1400, height=1100, executable='/usr/bin/chromium', site_data=True):
        self.profile = tempfile.mkdtemp(prefix='vistador-chromium-')
        if not site_data:
            # Cookies blocked for every site, and with them all site data.
            os.makedirs(os.path.join(self.profile, 'Default'))
            with open(os.path.join(self.profile, 'Default', 'Preferences'), 'w') as file:
                json.dump({'profile': {'default_content_setting_values': {'cookies': 2}}}, file)
        flags = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
                 '--disable-background-networking', '--disable-component-update',
                 '--disable-sync', '--remote-debugging-port=0',
                 f'--user-data-dir={self.profile}', f'--window-size={width},{height}']
        if os.geteuid() == 0:
            flags.append('--no-sandbox')
        self.process = subprocess.Popen([executable, *flags, 'about:blank'],
                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        try:
            port = self._debugging_port()
            self.socket = websocket.create_connection(self._page_socket(port), timeout=120,
                                                      suppress_origin=True)
        except BaseException:
            self.close()
            raise
        self.next_id = 0
        self.events = []
        self.send('Page.enable')
        self.send('Runtime.enable')
        self.send('Performance.enable')
        # Headless Chromium's viewport is shorter than its window: set it.
        self.set_viewport(width, height)

    def _debugging_port(self):
        # The file's first line is the port; an empty one is not written yet.
        return browser.read_port_file(self.process, os.path.join(self.profile, 'DevToolsActivePort'),
                                      lambda text: int(text.split('\n', 1)[0].strip()),
                                      'chromium')

    def _page_socket(self, port):
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            with urllib.request.urlopen(f'http://127.0.0.1:{port}/json/list', timeout=30) as answer:
                targets = json.load(answer)
            pages = [target for target in targets if target.get('type') == 'page']
            if pages:
                return pages[0]['webSocketDebuggerUrl']
            time.sleep(0.05)
        raise RuntimeError('chromium has no page to drive')

    def send(self, method, **params):
        self.next_id += 1
        call = self.next_id
        self.socket.send(json.dumps({'id': call, 'method': method, 'params': params}))
        while True:
            message = json.loads(self.socket.recv())
            if message.get('id') == call:
                if 'error' in message:
                    raise ProtocolError(f'{method}: {message["error"]}')
                return message.get('result', {})
            # The one event waited for; the others are not kept.
            if message.get('method') == 'Page.loadEventFired':
                self.events.append(message)

    def evaluate(self, expression):
        """The value of a JavaScript expression in the page (promises awaited)."""
        result = self.send('Runtime.evaluate', expression=expression, awaitPromise=True,
                           returnByValue=True)
        if 'exceptionDetails' in result:
            details = result['exceptionDetails']
            text = details.get('exception', {}).get('description') or details.get('text')
            raise ProtocolError(f'{expression[:80]}: {text}')
        return result['result'].get('value')

    def open(self, url, timeout=60):
        """Opens the page and returns once it has loaded."""
        self.events.clear()
        self.send('Page.navigate', url=url)
        deadline = time.monotonic() + timeout
        while not any(event['method'] == 'Page.loadEventFired' for event in self.events):
            if time.monotonic() > deadline:
                raise TimeoutError(f'{url} did not load within {timeout} s')
            self.socket.settimeout(max(0.1, deadline - time.monotonic()))
            try:
                message = json.loads(self.socket.recv())
            finally:
                self.socket.settimeout(120)
            if message.get('method') == 'Page.loadEventFired':
                self.events.append(message)
        self.events.clear()

    def set_viewport(self, width, height, ratio=1, touch=False):
        self.send('Emulation.setDeviceMetricsOverride', width=width, height=height,
                  deviceScaleFactor=ratio, mobile=touch)
        self.send('Emulation.setTouchEmulationEnabled', enabled=touch, maxTouchPoints=1)

    def key(self, code, down, modifiers=()):
        """A key down or up; with `modifiers` (codes) held around it, as typed."""
        bits = sum(browser.MODIFIER_BITS[name] for name in modifiers)
        order = [*modifiers, code] if down else [code, *reversed(modifiers)]
        for name in order:
            key, virtual_key, text, _ = browser.KEYS[name]
            params = {'type': 'keyDown' if down else 'keyUp', 'code': name, 'key': key,
                      'windowsVirtualKeyCode': virtual_key, 'nativeVirtualKeyCode': virtual_key,
                      'modifiers': bits}
            if down and text and not modifiers:
                params['text'] = text
            self.send('Input.dispatchKeyEvent', **params)

    def click(self, x, y):
        for kind in ('mousePressed', 'mouseReleased'):
            self.send('Input.dispatchMouseEvent', type=kind, x=x, y=y, button='left', clickCount=1)

    def touch(self, x, y, down):
        self.send('Input.dispatchTouchEvent', type='touchStart' if down else 'touchEnd',
                  touchPoints=[{'x': x, 'y': y}] if down else [])

    def swipe(self, x, y, dy, steps=10):
        """A finger put down at (x, y) and drawn `dy` pixels up the screen."""
        self.send('Input.dispatchTouchEvent', type='touchStart', touchPoints=[{'x': x, 'y': y}])
        for step in range(1, steps + 1):
            self.send('Input.dispatchTouchEvent', type='touchMove', touchPoints=[{'x': x, 'y': y - dy * step / steps}])
            time.sleep(0.016)
        self.send('Input.dispatchTouchEvent', type='touchEnd', touchPoints=[])

    def choose(self, selector, paths):
        document = self.send('DOM.getDocument')
        node = self.send('DOM.querySelector', nodeId=document['root']['nodeId'], selector=selector)
        self.send('DOM.setFileInputFiles', files=list(paths), nodeId=node['nodeId'])

    def drop(self, paths, served=None):
        for kind in ('dragEnter', 'dragOver', 'drop'):
            self.send('Input.dispatchDragEvent', type=kind, x=400, y=400,
                      data={'items': [], 'files': list(paths), 'dragOperationsMask': 1})

    def screenshot(self, path):
        shot = self.send('Page.captureScreenshot', format='png')
        with open(path, 'wb') as file:
            file.write(base64.b64decode(shot['data']))

    def main_thread_seconds(self):
        """The main thread's busy time so far, in seconds."""
        return self.metrics()['TaskDuration']

    def metrics(self):
        return {entry['name']: entry['value']
                for entry in self.send('Performance.getMetrics')['metrics']}

    def close(self):
        try:
            if getattr(self, 'socket', None) is not None:
                self.socket.close()
        finally:
            browser.stop_browser(self.process, self.profile)


Browser = Chromium
