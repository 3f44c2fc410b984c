"""Debian's Firefox ESR, headless, driven through WebDriver BiDi on its own
remote port (no driver program), with the methods of devtools.Chromium."""

import base64
import json
import os
import subprocess
import tempfile

import websocket

import browser

# A profile that stays off the network and out of the way: no updates, no
# telemetry, no first-run pages, no remote settings.
PREFERENCES = {
    'app.update.disabledForTesting': True,
    'browser.shell.checkDefaultBrowser': False,
    'browser.startup.homepage_override.mstone': 'ignore',
    'browser.startup.page': 0,
    'datareporting.policy.dataSubmissionEnabled': False,
    'toolkit.telemetry.reportingpolicy.firstRun': False,
    'services.settings.server': 'http://127.0.0.1:9/',
    'network.connectivity-service.enabled': False,
    'network.captive-portal-service.enabled': False,
    'browser.safebrowsing.malware.enabled': False,
    'browser.safebrowsing.phishing.enabled': False,
    'extensions.update.enabled': False,
    'media.autoplay.default': 0,
    # Full screen at once, without the browser's animation.
    'full-screen-api.transition-duration.enter': '0 0',
    'full-screen-api.transition-duration.leave': '0 0',
    'full-screen-api.warning.timeout': 0,
}


class Firefox(browser.Browser):
    """One headless Firefox with one page, on a profile of its own."""

    name = 'firefox'
    has = set()

    def __init__(self, width=1400, height=1100, executable='/usr/bin/firefox-esr', site_data=True):
        self.profile = tempfile.mkdtemp(prefix='vistador-firefox-')
        # Without site data: every cookie blocked, and DOM storage turned off.
        blocked = {} if site_data else {'network.cookie.cookieBehavior': 2, 'dom.storage.enabled': False}
        with open(os.path.join(self.profile, 'user.js'), 'w') as file:
            for name, value in {**PREFERENCES, **blocked}.items():
                file.write(f'user_pref({json.dumps(name)}, {json.dumps(value)});\n')
        environment = {**os.environ, 'MOZ_HEADLESS': '1', 'MOZ_CRASHREPORTER_DISABLE': '1'}
        self.process = subprocess.Popen(
            [executable, '--headless', '--no-remote', '--remote-debugging-port=0',
             '--profile', self.profile, 'about:blank'],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            env=environment)
        self.next_id = 0
        self.socket = None
        try:
            self.socket = websocket.create_connection(f'ws://127.0.0.1:{self._port()}/session',
                                                      timeout=120, suppress_origin=True)
            self.send('session.new', capabilities={'alwaysMatch': {'acceptInsecureCerts': True}})
            self.context = self.send('browsingContext.getTree')['contexts'][0]['context']
        except BaseException:
            self.close()
            raise
        self.set_viewport(width, height)

    def _port(self):
        return browser.read_port_file(self.process,
                                      os.path.join(self.profile, 'WebDriverBiDiServer.json'),
                                      lambda text: json.loads(text)['ws_port'], 'firefox')

    def send(self, method, **params):
        self.next_id += 1
        call = self.next_id
        self.socket.send(json.dumps({'id': call, 'method': method, 'params': params}))
        while True:
            message = json.loads(self.socket.recv())
            if message.get('id') == call:
                if message.get('type') == 'error':
                    raise browser.ProtocolError(f'{method}: {message.get("error")}: {message.get("message")}')
                return message.get('result', {})

    def _call(self, expression):
        return self.send('script.evaluate', expression=expression, awaitPromise=True,
                         target={'context': self.context}, resultOwnership='none')

    def evaluate(self, expression):
        """The value of a JavaScript expression in the page (promises awaited),
        through JSON."""
        result = self._call(f'(async () => JSON.stringify(await ({expression})))()')
        if result.get('type') == 'exception':
            details = result['exceptionDetails']
            raise browser.ProtocolError(f'{expression[:80]}: {details.get("text")}')
        value = result['result']
        return json.loads(value['value']) if value.get('type') == 'string' else None

    def open(self, url, timeout=60):
        """Opens the page and returns once it has loaded."""
        self.socket.settimeout(timeout)
        try:
            self.send('browsingContext.navigate', context=self.context, url=url, wait='complete')
        finally:
            self.socket.settimeout(120)

    def set_viewport(self, width, height, ratio=1, touch=False):
        # Firefox has no touch emulation here: a touch is WebDriver's touch pointer.
        self.send('browsingContext.setViewport', context=self.context,
                  viewport={'width': width, 'height': height}, devicePixelRatio=ratio)

    def _actions(self, *sources):
        self.send('input.performActions', context=self.context, actions=list(sources))

    def key(self, code, down, modifiers=()):
        actions = [{'type': 'keyDown', 'value': browser.KEYS[name][3]} for name in modifiers] if down else []
        actions.append({'type': 'keyDown' if down else 'keyUp', 'value': browser.KEYS[code][3]})
        if not down:
            actions += [{'type': 'keyUp', 'value': browser.KEYS[name][3]} for name in modifiers]
        self._actions({'type': 'key', 'id': 'keyboard', 'actions': actions})

    def click(self, x, y):
        self._actions({'type': 'pointer', 'id': 'mouse', 'parameters': {'pointerType': 'mouse'},
                       'actions': [{'type': 'pointerMove', 'x': x, 'y': y},
                                   {'type': 'pointerDown', 'button': 0},
                                   {'type': 'pointerUp', 'button': 0}]})

    def touch(self, x, y, down):
        moves = [{'type': 'pointerMove', 'x': x, 'y': y}, {'type': 'pointerDown', 'button': 0}] if down \
            else [{'type': 'pointerUp', 'button': 0}]
        self._actions({'type': 'pointer', 'id': 'finger', 'parameters': {'pointerType': 'touch'},
                       'actions': moves})

    def choose(self, selector, paths):
        node = self._call(f'document.querySelector({json.dumps(selector)})')['result']
        self.send('input.setFiles', context=self.context, element={'sharedId': node['sharedId']},
                  files=list(paths))

    def drop(self, paths, served):
        """Firefox's driver has no drag of files: the page's own drop, of the
        files as the test's server serves them (`served`: path -> url)."""
        self.drop_in_page([[(served(path), os.path.basename(path)) for path in paths]])

    def screenshot(self, path):
        shot = self.send('browsingContext.captureScreenshot', context=self.context)
        with open(path, 'wb') as file:
            file.write(base64.b64decode(shot['data']))

    def main_thread_seconds(self):
        return None  # not offered by the protocol

    def close(self):
        try:
            if self.socket is not None:
                try:
                    self.send('session.end')
                except Exception:
                    pass
                self.socket.close()
        finally:
            browser.stop_browser(self.process, self.profile)
