#!/usr/bin/python3
"""Starts the real mirrel under X (run inside with-xvfb.sh and dbus-run-session) and drives it as a
user would, through the window system and the accessibility bus.

    smoke.py MIRREL MIRREL_COUNT
"""
import os
import re
import subprocess
import sys
import tempfile
import time

MIRREL, MIRREL_COUNT = sys.argv[1], sys.argv[2]
failures = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what, flush=True)
    if not ok:
        failures.append(what)
    return ok


def wait_for(predicate, seconds, step=0.1):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(step)
    return None


def run(*args):
    return subprocess.run(args, capture_output=True, text=True, timeout=20).stdout


scratch = tempfile.TemporaryDirectory(prefix="mirrel-smoke-")
home = os.path.join(scratch.name, "home")
os.mkdir(home)
env = dict(os.environ, HOME=home, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
for variable in ("XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"):
    env.pop(variable, None)


def start(*args):
    return subprocess.Popen([MIRREL, *args], env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)


def window_of(process):
    def find():
        if process.poll() is not None:
            return None
        ids = run("xdotool", "search", "--all", "--pid", str(process.pid), "--name", "^MirrelLine$").split()
        return ids[0] if ids else None
    return wait_for(find, 20)


def press(window, key):
    run("xdotool", "windowfocus", "--sync", window)
    run("xdotool", "key", "--clearmodifiers", key)


def ended(process, seconds=10):
    try:
        process.wait(timeout=seconds)
        return True
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
        return False


def size_hints(window):
    hints = run("xprop", "-id", window, "WM_NORMAL_HINTS")
    minimum = re.search(r"minimum size: (\d+) by (\d+)", hints)
    maximum = re.search(r"maximum size: (\d+) by (\d+)", hints)
    info = run("xwininfo", "-id", window)
    size = (re.search(r"Width: (\d+)", info).group(1), re.search(r"Height: (\d+)", info).group(1))
    return (minimum.groups() if minimum else None, maximum.groups() if maximum else None, size)


def window_stage():
    # Arguments are ignored: the window comes up as without them.
    process = start("--no-such-option", "/no/such/dir")
    window = window_of(process)
    if not check(window is not None, "the window \"MirrelLine\" appears"):
        process.kill()
        return
    minimum, maximum, size = size_hints(window)
    check(minimum is not None and minimum == maximum == size,
          f"the window cannot be resized (min {minimum}, max {maximum}, size {size})")
    press(window, "Escape")
    check(ended(process), "Esc ends the program")
    check(process.returncode == 0, f"exit status 0 (got {process.returncode})")


def side_by_side_stage():
    first, second = start(), start()
    windows = [window_of(first), window_of(second)]
    check(None not in windows and windows[0] != windows[1], "two copies run side by side")
    for process, window in zip((first, second), windows):
        if window:
            press(window, "Escape")
        check(ended(process), "each copy ends on its own Esc")


window_stage()
side_by_side_stage()
left = [os.path.join(root, name) for root, dirs, files in os.walk(home) for name in dirs + files]
check(not left, f"nothing was written to the home directory {left}")

if failures:
    print(f"{len(failures)} check(s) failed", file=sys.stderr)
    sys.exit(1)
