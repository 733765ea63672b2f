#!/usr/bin/python3
"""Starts the real mirrel under X (run inside with-xvfb.sh and dbus-run-session) and drives it as a
user would, through the window system and the accessibility bus.

    smoke.py MIRREL MIRREL_COUNT
"""
import os
import re
import signal
import subprocess
import sys
import tempfile
import time

import pyatspi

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
runtime = os.path.join(scratch.name, "run")
os.mkdir(runtime, 0o700)
env = dict(os.environ, HOME=home, XDG_RUNTIME_DIR=runtime, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
for variable in ("XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"):
    env.pop(variable, None)


logs = []


def start(*args):
    log = open(os.path.join(scratch.name, f"mirrel-{len(logs)}.log"), "w+")
    logs.append(log)
    return subprocess.Popen([MIRREL, *args], env=env, stdout=log, stderr=subprocess.STDOUT)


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


def accessible_dialog(process, title):
    """The top-level window `title` of `process` as the accessibility bus shows it."""
    def find():
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is None or app.get_process_id() != process.pid:
                continue
            for j in range(app.childCount):
                window = app.getChildAtIndex(j)
                if window is not None and window.name == title:
                    return window
        return None
    return wait_for(find, 20, 0.2)


def children(accessible, role):
    return [child for child in accessible if child is not None and child.getRole() == role]


def click(accessible):
    box = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    run("xdotool", "mousemove", "--sync", str(box.x + box.width // 2), str(box.y + box.height // 2),
        "click", "1")


def make_tree(root):
    files = {
        "a.cpp": b"int main()\n{\n}\n",                  # 3
        "sub/b.h": b"#pragma once\r\nint b;\r\n",          # 2 (CR LF is one line end)
        "sub/deeper/c.CPP": b"x\ny",                         # 2 (last line without an end)
        "sub/.hidden/d.H": b"\n\n\n\n",                     # 4
        "notes.txt": b"not counted\n",
        "e.hpp": b"not counted\n",
    }
    for name, data in files.items():
        path = os.path.join(root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as out:
            out.write(data)
    return 11


def count_stage():
    tree = os.path.join(scratch.name, "tree with space")
    expected = make_tree(tree)
    peer = run(MIRREL_COUNT, "--type", "cpp", tree).strip()
    check(peer == str(expected), f"mirrel-count counts the fixture tree ({peer})")

    process = start()
    window = window_of(process)
    dialog = accessible_dialog(process, "MirrelLine")
    if not check(window is not None and dialog is not None, "the window is on the accessibility bus"):
        process.kill()
        return
    (project_type,) = children(dialog, pyatspi.ROLE_COMBO_BOX)
    (path_box,) = children(dialog, pyatspi.ROLE_TEXT)
    buttons = {button.name: button for button in children(dialog, pyatspi.ROLE_PUSH_BUTTON)}
    (total,) = [label for label in children(dialog, pyatspi.ROLE_LABEL) if label.name != "Total:"]
    (status,) = children(dialog, pyatspi.ROLE_STATUS_BAR)

    # 1. the type, from the keyboard: the list is the fifth stop after "Start"
    run("xdotool", "windowfocus", "--sync", window)
    run("xdotool", "key", "Tab", "Tab", "Tab", "Tab", "Down")
    check(wait_for(lambda: project_type.name == "C++ || C", 5), f"type chosen ({project_type.name})")

    # 2. the directory, entered in the chooser that "..." opens
    click(buttons["..."])
    chooser = accessible_dialog(process, "Please choose a directory...")
    if not check(chooser is not None, "\"...\" opens the directory chooser"):
        process.kill()
        return
    name_box = [t for t in children(chooser, pyatspi.ROLE_TEXT) if t.name == "Directory:"][0]
    name_box.queryEditableText().setTextContents(tree)
    choose = [b for panel in children(chooser, pyatspi.ROLE_PANEL)
              for b in children(panel, pyatspi.ROLE_PUSH_BUTTON) if b.name == "Choose"][0]
    click(choose)
    shown = wait_for(lambda: path_box.queryText().getText(0, -1) == tree, 10)
    check(shown, f"the path box shows the chosen directory ({path_box.queryText().getText(0, -1)!r})")

    # 3. Start
    click(buttons["Start"])
    check(wait_for(lambda: status.name == "Complete!", 20), f"the status bar ends with Complete! ({status.name!r})")
    check(total.name == str(expected), f"the window's total is {expected} ({total.name!r})")

    press(window, "Escape")
    check(ended(process), "Esc ends the program after a count")


signal.alarm(150)  # never hang, whatever the window does
window_stage()
side_by_side_stage()
count_stage()
left = [os.path.join(root, name) for root, dirs, files in os.walk(home) for name in dirs + files]
check(not left, f"nothing was written to the home directory {left}")

if failures:
    for log in logs:
        log.seek(0)
        sys.stderr.write(log.read())
    print(f"{len(failures)} check(s) failed", file=sys.stderr)
    sys.exit(1)
