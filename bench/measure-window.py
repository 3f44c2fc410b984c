#!/usr/bin/python3
"""What the window build costs the desktop: processor time while it waits in the
intro and while it zooms, its resident memory, and the time from Esc to the end
of the process. Runs build/dev/vistador on the sample picture under its own Xvfb, as
the window test does (no window manager), with keys through xdotool.

    bench/measure-window.py [BUILD] [--seconds N] [--runs N]

The Esc key of the latency runs goes through XTest from this process, so that
xdotool's own start-up is not counted; the time ends when the process has ended.
"""
import argparse
import ctypes
import os
import random
import select
import statistics
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TICKS = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS  # utime + stime


def memory_kib(pid, name):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith(name + ":"):
                return int(line.split()[1])
    return 0


def share_of_a_core(pids, seconds):
    """Processor time of each process over `seconds`, as a share of one core."""
    start = [cpu_seconds(pid) for pid in pids]
    began = time.monotonic()
    time.sleep(seconds)
    elapsed = time.monotonic() - began
    return [(cpu_seconds(pid) - before) / elapsed for pid, before in zip(pids, start)]


class Display:
    def __init__(self):
        read_end, write_end = os.pipe()
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=[write_end], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        while not number.endswith(b"\n"):
            piece = os.read(read_end, 16)
            if not piece:
                sys.exit("Xvfb did not start")
            number += piece
        os.close(read_end)
        self.name = ":" + number.decode().strip()
        self.environment = dict(os.environ, DISPLAY=self.name)
        x11 = ctypes.CDLL("libX11.so.6")
        self.xtest = ctypes.CDLL("libXtst.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XStringToKeysym.restype = ctypes.c_ulong
        self.x11 = x11
        self.connection = ctypes.c_void_p(x11.XOpenDisplay(self.name.encode()))
        self.escape = x11.XKeysymToKeycode(self.connection,
                                           ctypes.c_ulong(x11.XStringToKeysym(b"Escape")))

    def xdotool(self, *arguments):
        return subprocess.run(["xdotool", *arguments], env=self.environment, check=True,
                              stdout=subprocess.PIPE, timeout=60).stdout.decode()

    def key(self, down):
        self.xtest.XTestFakeKeyEvent(self.connection, self.escape, down, 0)
        self.x11.XFlush(self.connection)

    def close(self):
        self.x11.XCloseDisplay(self.connection)
        self.server.terminate()
        self.server.wait()


def start(display, build):
    program = subprocess.Popen(
        [os.path.join(build, "vistador"), os.path.join(ROOT, "assets", "jupiter")],
        env=dict(display.environment, SDL_AUDIODRIVER="dummy"),
        stdout=subprocess.DEVNULL)
    window = display.xdotool("search", "--sync", "--name", "^Vistador$").split()[0]
    display.xdotool("mousemove", "--window", window, "100", "100")
    return program


def press_space(display):
    display.xdotool("keydown", "space", "sleep", "0.3", "keyup", "space")


def esc_to_exit(display, build):
    """Seconds from Esc to the end of the process, a second into the zoom."""
    program = start(display, build)
    time.sleep(0.5)
    press_space(display)
    # Anywhere in a frame: the program looks at the keyboard once a frame.
    time.sleep(1 + random.random() / 35)
    handle = os.pidfd_open(program.pid)
    display.key(True)
    pressed = time.monotonic()
    select.select([handle], [], [], 30)
    ended = time.monotonic()
    display.key(False)
    os.close(handle)
    program.wait()
    return ended - pressed


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build", nargs="?", default=os.path.join(ROOT, "build", "dev"))
    parser.add_argument("--seconds", type=float, default=10)
    parser.add_argument("--runs", type=int, default=15)
    options = parser.parse_args()

    display = Display()
    try:
        program = start(display, options.build)
        time.sleep(1)
        intro, intro_server = share_of_a_core([program.pid, display.server.pid], options.seconds)
        press_space(display)
        time.sleep(1)
        zoom, zoom_server = share_of_a_core([program.pid, display.server.pid], options.seconds)
        resident = memory_kib(program.pid, "VmRSS")
        peak = memory_kib(program.pid, "VmHWM")
        display.key(True)
        program.wait(30)
        display.key(False)
        latencies = [esc_to_exit(display, options.build) for _ in range(options.runs)]
    finally:
        display.close()

    print(f"processor, intro:  {100 * intro:.2f}% of a core (Xvfb: {100 * intro_server:.2f}%)")
    print(f"processor, zoom:   {100 * zoom:.2f}% of a core (Xvfb: {100 * zoom_server:.2f}%)")
    # In decimal megabytes, as every size the project gives.
    print(f"resident memory:   {resident * 1024 / 1e6:.1f} MB zooming, "
          f"{peak * 1024 / 1e6:.1f} MB at most")
    print(f"Esc to exit:       {1000 * statistics.median(latencies):.1f} ms median of "
          f"{len(latencies)} (from {1000 * min(latencies):.1f} to {1000 * max(latencies):.1f} ms)")


if __name__ == "__main__":
    main()
