"""Debian's Chromium, headless, driven through the DevTools protocol, and a static
file server for the site it opens. Used by the page's test and its measurements."""

import base64
import functools
import http.server
import json
import os
import shutil
import subprocess
import tempfile
import threading
import time
import urllib.request

import websocket


class SiteServer:
    """Serves a folder on 127.0.0.1 at a port of the system's choosing. The .wasm
    files go out as application/octet-stream: the page must not depend on a
    server that knows application/wasm."""

    def __init__(self, folder):
        class Handler(http.server.SimpleHTTPRequestHandler):
            extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                              '.wasm': 'application/octet-stream'}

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


class ProtocolError(Exception):
    pass


class Browser:
    """One headless Chromium with one page, on a profile of its own."""

    def __init__(self, width=1400, height=1100, executable='/usr/bin/chromium'):
        self.profile = tempfile.mkdtemp(prefix='vistador-chromium-')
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
        # Headless Chromium's viewport is shorter than its window: set it.
        self.send('Emulation.setDeviceMetricsOverride', width=width, height=height,
                  deviceScaleFactor=1, mobile=False)

    def _debugging_port(self):
        port_file = os.path.join(self.profile, 'DevToolsActivePort')
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                raise RuntimeError(f'chromium ended at start with status {self.process.returncode}')
            try:
                with open(port_file) as file:
                    first = file.readline().strip()
                if first:
                    return int(first)
            except (FileNotFoundError, ValueError):
                pass
            time.sleep(0.05)
        raise RuntimeError('chromium did not open its DevTools port within 60 s')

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
            if 'method' in message:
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

    def wait_for(self, expression, timeout=60, what=None):
        """Polls a JavaScript expression until it is true; its last value."""
        deadline = time.monotonic() + timeout
        while True:
            value = self.evaluate(expression)
            if value:
                return value
            if time.monotonic() > deadline:
                raise TimeoutError(f'waited {timeout} s for {what or expression}')
            time.sleep(0.05)

    def open(self, url):
        self.send('Page.navigate', url=url)

    def key(self, code, key, virtual_key, down, text=None):
        params = {'type': 'keyDown' if down else 'keyUp', 'code': code, 'key': key,
                  'windowsVirtualKeyCode': virtual_key, 'nativeVirtualKeyCode': virtual_key}
        if down and text:
            params['type'] = 'keyDown'
            params['text'] = text
        self.send('Input.dispatchKeyEvent', **params)

    def press(self, code, key, virtual_key, text=None):
        self.key(code, key, virtual_key, True, text)
        self.key(code, key, virtual_key, False)

    def screenshot(self, path):
        shot = self.send('Page.captureScreenshot', format='png')
        with open(path, 'wb') as file:
            file.write(base64.b64decode(shot['data']))

    def metrics(self):
        return {entry['name']: entry['value']
                for entry in self.send('Performance.getMetrics')['metrics']}

    def close(self):
        try:
            if getattr(self, 'socket', None) is not None:
                self.socket.close()
        finally:
            if self.process.poll() is None:
                self.process.terminate()
                try:
                    self.process.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    self.process.kill()
                    self.process.wait()
            shutil.rmtree(self.profile, ignore_errors=True)
