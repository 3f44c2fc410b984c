"""What the two browsers' drivers share (devtools.py for Chromium, bidi.py for
Firefox): the keys a test types, waiting on the page, and the moves built on
the drivers' own key, click and touch."""

import json
import shutil
import subprocess
import time


class ProtocolError(Exception):
    pass


# code -> (key, Windows virtual key, the text it types, WebDriver's key value)
KEYS = {
    'Space': (' ', 32, ' ', ' '),
    'Escape': ('Escape', 27, None, '\ue00c'),
    'Enter': ('Enter', 13, '\r', '\ue006'),
    'Tab': ('Tab', 9, None, '\ue004'),
    'F2': ('F2', 113, None, '\ue032'),
    'F10': ('F10', 121, None, '\ue03a'),
    'F12': ('F12', 123, None, '\ue03c'),
    'KeyA': ('a', 65, 'a', 'a'),
    'ControlLeft': ('Control', 17, None, '\ue009'),
}
# Chromium's modifier bits, by the key that holds them.
MODIFIER_BITS = {'AltLeft': 1, 'ControlLeft': 2, 'MetaLeft': 4, 'ShiftLeft': 8}


def read_port_file(process, path, read, what, timeout=60):
    """Waits for the file in which a browser just started says its port, and
    reads the port with `read` (which raises ValueError or KeyError while the
    file is still incomplete)."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if process.poll() is not None:
            raise RuntimeError(f'{what} ended at start with status {process.returncode}')
        try:
            with open(path) as file:
                return read(file.read())
        except (FileNotFoundError, ValueError, KeyError):
            pass
        time.sleep(0.05)
    raise RuntimeError(f'{what} did not open its port within {timeout} s')


def stop_browser(process, profile):
    """Ends a browser process (terminated, killed if it lingers) and removes its
    profile folder."""
    try:
        if process.poll() is None:
            process.terminate()
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
    finally:
        shutil.rmtree(profile, ignore_errors=True)


class Browser:
    """The moves a test makes, on a driver's evaluate, key, click and touch."""

    has = set()

    def wait_for(self, expression, timeout=60, what=None):
        """Polls a JavaScript expression until it is true; its last value. An
        expression that throws (the page not there yet) counts as false."""
        deadline = time.monotonic() + timeout
        problem = None
        while True:
            try:
                value = self.evaluate(expression)
                if value:
                    return value
            except ProtocolError as error:
                problem = error
            if time.monotonic() > deadline:
                raise TimeoutError(f'waited {timeout} s for {what or expression}' +
                                   (f' (last: {problem})' if problem else ''))
            time.sleep(0.05)

    def press(self, code, hold=0.15):
        # As a person types: the key stays down for a few of the program's frames.
        self.key(code, True)
        time.sleep(hold)
        self.key(code, False)

    def centre(self, selector):
        """The middle of an element in the viewport's CSS pixels, scrolled into view."""
        return self.evaluate(f"""(() => {{
          const element = document.querySelector({json.dumps(selector)});
          element.scrollIntoView({{block: 'nearest'}});
          const box = element.getBoundingClientRect();
          return [Math.round(box.left + box.width / 2), Math.round(box.top + box.height / 2)];
        }})()""")

    def click_on(self, selector):
        self.click(*self.centre(selector))

    def tap_on(self, selector, hold=0.0):
        x, y = self.centre(selector)
        self.touch(x, y, True)
        if hold:
            time.sleep(hold)
        self.touch(x, y, False)

    def drop_in_page(self, url_names, gap_ms=0):
        """Drops files as the page sees a drop: each (url, name) fetched by the
        page, then one drop event for each list, `gap_ms` apart."""
        self.evaluate(f"""(async () => {{
          const lists = [];
          for (const group of {json.dumps(url_names)}) {{
            const files = [];
            for (const [url, name] of group)
              files.push(new File([await (await fetch(url)).blob()], name));
            lists.push(files);
          }}
          for (const [i, files] of lists.entries()) {{
            if (i > 0) await new Promise(done => setTimeout(done, {gap_ms}));
            const carried = new DataTransfer();
            for (const file of files) carried.items.add(file);
            for (const kind of ['dragenter', 'dragover', 'drop'])
              document.body.dispatchEvent(new DragEvent(kind, {{dataTransfer: carried, bubbles: true,
                                                                 cancelable: true}}));
          }}
          return true;
        }})()""")
