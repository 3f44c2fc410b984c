"""Figures the page's test prints in its note and never asserts on: how long the
page took over something it was handed, and how much more memory the browser
took meanwhile (all its processes, as the system counts their resident pages,
at their peak)."""

import os
import threading
import time


def descendants(pid):
    """The process and every process under it."""
    children = {}
    for entry in os.listdir('/proc'):
        if not entry.isdigit():
            continue
        try:
            with open(f'/proc/{entry}/stat') as file:
                fields = file.read().rsplit(')', 1)[1].split()
        except OSError:
            continue
        children.setdefault(int(fields[1]), []).append(int(entry))
    found, todo = [], [pid]
    while todo:
        here = todo.pop()
        found.append(here)
        todo += children.get(here, [])
    return found


def resident_bytes(pid):
    """The resident memory of the process and all under it."""
    total = 0
    for each in descendants(pid):
        try:
            with open(f'/proc/{each}/statm') as file:
                total += int(file.read().split()[1]) * os.sysconf('SC_PAGE_SIZE')
        except OSError:
            pass
    return total


class PeakMemory:
    """The most the browser's processes held above what they held at the start,
    looked at every 20 ms while the block runs."""

    def __init__(self, pid):
        self.pid = pid
        self.rise = 0

    def __enter__(self):
        self.start = resident_bytes(self.pid)
        self.peak = self.start
        self.running = True
        self.thread = threading.Thread(target=self._watch, daemon=True)
        self.thread.start()
        return self

    def _watch(self):
        while self.running:
            self.peak = max(self.peak, resident_bytes(self.pid))
            time.sleep(0.02)

    def __exit__(self, *_):
        self.running = False
        self.thread.join()
        self.peak = max(self.peak, resident_bytes(self.pid))
        self.rise = self.peak - self.start


# In the page: `act()` done, then the time until the message settles on a
# text that `until(text)` takes (no progress state), in ms.
TIMED = """(async (act, until) => {
  const message = document.getElementById('message');
  const began = performance.now();
  act();
  for (;;) {
    if (!message.hasAttribute('aria-busy') && until(message.textContent)) return performance.now() - began;
    await new Promise(done => setTimeout(done, 2));
  }
})"""

# In the page: the longest the page's thread went without running a timer set
# every 5 ms, from now until `window.stalls.stop()`.
WATCH_STALLS = """(() => {
  let last = performance.now(), longest = 0;
  const timer = setInterval(() => {
    const now = performance.now();
    longest = Math.max(longest, now - last);
    last = now;
  }, 5);
  window.stalls = {stop() {
    clearInterval(timer);
    return longest;
  }};
  return true;
})()"""
