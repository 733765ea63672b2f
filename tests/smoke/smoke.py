#!/usr/bin/python3
"""Smoke test of the real program under X: run inside with-xvfb.sh and dbus-run-session.

    smoke.py MIRREL MIRREL_COUNT
"""
import os
import re
import signal
import sys
import tempfile
import time
import urllib.parse

import pyatspi

from drive import (Mirrel, MainWindow, children, choose_directory, choose_type, click, make_fan_out_tree,
                   make_tree, processes_with_home, run, wait_for)

MIRREL, MIRREL_COUNT = sys.argv[1], sys.argv[2]
failures = []
started = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what, flush=True)
    if not ok:
        failures.append(what)
    return ok


scratch = tempfile.TemporaryDirectory(prefix="mirrel-smoke-")
home = os.path.join(scratch.name, "home")
os.mkdir(home)
runtime = os.path.join(scratch.name, "run")
os.mkdir(runtime, 0o700)
env = dict(os.environ, HOME=home, XDG_RUNTIME_DIR=runtime)
for variable in ("XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"):
    env.pop(variable, None)


def start(*args):
    mirrel = Mirrel(MIRREL, env, os.path.join(scratch.name, f"mirrel-{len(started)}.log"), *args)
    started.append(mirrel)
    return mirrel


def window_stage():
    # Arguments are ignored: the window comes up as without them.
    mirrel = start("--no-such-option", "/no/such/dir")
    if not check(mirrel.wait_for_window() is not None, "the window \"MirrelLine\" appears"):
        return
    minimum, maximum, size = mirrel.size_hints()
    check(minimum is not None and minimum == maximum == size,
          f"the window cannot be resized (min {minimum}, max {maximum}, size {size})")
    icons = re.findall(r"Icon \((\d+) x (\d+)\)", run("xprop", "-id", mirrel.window, "_NET_WM_ICON"))
    check(sorted(set(icons)) == [("16", "16"), ("32", "32"), ("48", "48")],
          f"the window icon comes at 16, 32 and 48 pixels ({icons})")
    mirrel.press("Escape")
    check(mirrel.ended(), "Esc ends the program")
    check(mirrel.process.returncode == 0, f"exit status 0 (got {mirrel.process.returncode})")


def side_by_side_stage():
    copies = [start(), start()]
    windows = [copy.wait_for_window() for copy in copies]
    check(None not in windows and windows[0] != windows[1], "two copies run side by side")
    for copy in copies:
        if copy.window:
            copy.press("Escape")
        check(copy.ended(), "each copy ends on its own Esc")


def help_stage():
    # A stand-in for xdg-open that notes what it was asked to open.
    bin_dir = os.path.join(scratch.name, "bin")
    opened = os.path.join(scratch.name, "opened")
    os.mkdir(bin_dir)
    with open(os.path.join(bin_dir, "xdg-open"), "w") as script:
        script.write(f"#!/bin/sh\nprintf '%s\\n' \"$1\" >> '{opened}'\n")
    os.chmod(os.path.join(bin_dir, "xdg-open"), 0o755)

    # A stand-in that finds nothing to open the page with, as xdg-open does without a browser.
    failing_dir = os.path.join(scratch.name, "bin-failing")
    os.mkdir(failing_dir)
    with open(os.path.join(failing_dir, "xdg-open"), "w") as script:
        script.write("#!/bin/sh\nexit 3\n")
    os.chmod(os.path.join(failing_dir, "xdg-open"), 0o755)

    global env
    saved = env
    env = dict(saved, PATH=bin_dir)
    mirrel = start()
    env = dict(saved, PATH=os.path.join(scratch.name, "nothing"))
    helpless = start()
    env = dict(saved, PATH=failing_dir)
    refused = start()
    env = saved
    if not check(mirrel.wait_for_window() and helpless.wait_for_window() and refused.wait_for_window(),
                 "windows for the help checks"):
        return

    for keys in (["shift+F1"], ["ctrl+F1"], ["alt+F1"], ["F1"]):
        mirrel.press(*keys)
    page = os.path.join(os.path.dirname(os.path.dirname(MIRREL)), "share", "mirrel", "help", "index.html")
    wanted = "file://" + os.path.realpath(page)
    seen = wait_for(lambda: os.path.exists(opened) and open(opened).read().splitlines(), 10)
    seen = [urllib.parse.unquote(url) for url in seen or []]
    wait_for(lambda: False, 0.5)  # a modified F1 that opened the page as well would show up by now
    check(seen == [wanted] and os.path.isfile(page),
          f"F1 opens the help page, F1 with Shift, Ctrl or Alt does nothing ({seen})")
    mirrel.press("Escape")
    check(mirrel.ended(), "the window still ends with Esc")

    # No browser to open the page with: a message box, captioned with the program file's name.
    helpless.press("F1")
    box = helpless.accessible(os.path.basename(MIRREL), 10)
    texts = [label.name for label in children(box, pyatspi.ROLE_LABEL)] if box else []
    check("Failed to launch help." in texts, f"F1 without a browser: \"Failed to launch help.\" ({texts})")
    if box:
        helpless.press("Return", window=helpless.x_window(os.path.basename(MIRREL)))
        check(wait_for(lambda: helpless.accessible(os.path.basename(MIRREL), 0.2) is None, 10),
              "OK closes the box")
    helpless.press("Escape")
    check(helpless.ended(), "and Esc the window")

    # The opener runs but reports that it cannot show the page: the same box.
    refused.press("F1")
    box = refused.accessible(os.path.basename(MIRREL), 10)
    texts = [label.name for label in children(box, pyatspi.ROLE_LABEL)] if box else []
    check("Failed to launch help." in texts, f"F1 when the opener fails: \"Failed to launch help.\" ({texts})")
    if box:
        refused.press("Return", window=refused.x_window(os.path.basename(MIRREL)))
    refused.press("Escape")
    check(refused.ended(), "and Esc the window")


def count_stage():
    tree = os.path.join(scratch.name, "tree with space")
    expected = make_tree(tree)
    peer = run(MIRREL_COUNT, "--type", "cpp", tree).strip()
    check(peer == str(expected), f"mirrel-count counts the fixture tree ({peer})")

    mirrel = start()
    mirrel.wait_for_window()
    dialog = mirrel.accessible("MirrelLine")
    if not check(mirrel.window is not None and dialog is not None, "the window is on the accessibility bus"):
        return
    window = MainWindow(dialog)
    # Screen readers name the controls whose drawn text says little.
    check(window.path_box.name == "Directory", f"the path box is named ({window.path_box.name!r})")
    check(sorted(window.buttons) == ["Browse for a directory", "Quit", "Start"],
          f"the buttons are named ({sorted(window.buttons)})")
    check(window.total_label in window.labelled_by(window.total), "\"Total:\" labels the total")

    choose_type(mirrel, window, 1)
    check(wait_for(lambda: window.project_type.name == "C++ || C", 5),
          f"type chosen from the keyboard ({window.project_type.name!r})")
    check(choose_directory(mirrel, window, tree), "\"...\" opens the directory chooser")
    check(wait_for(lambda: window.path_text() == tree, 10),
          f"the path box shows the chosen directory ({window.path_text()!r})")

    click(window.buttons["Start"])
    check(wait_for(lambda: window.status.name == "Complete!", 20),
          f"the status bar ends with Complete! ({window.status.name!r})")
    check(window.total.description == str(expected),
          f"the window's total is {expected} ({window.total.description!r})")

    mirrel.press("Escape")
    check(mirrel.ended(), "Esc ends the program after a count")


def quit_during_count_stage():
    start_dir = make_fan_out_tree(os.path.join(scratch.name, "fan-out"), 24)
    mirrel = start()
    mirrel.wait_for_window()
    dialog = mirrel.accessible("MirrelLine")
    if not check(mirrel.window is not None and dialog is not None, "a window for the long count"):
        return
    window = MainWindow(dialog)
    choose_type(mirrel, window, 1)
    choose_directory(mirrel, window, start_dir)
    wait_for(lambda: window.path_text() == start_dir, 10)
    click(window.buttons["Start"])
    if not check(wait_for(lambda: window.status.name.startswith(start_dir + "/"), 10),
                 f"a count of a huge tree runs ({window.status.name!r})"):
        return
    time.sleep(0.5)
    pressed = time.monotonic()
    mirrel.press("Escape")
    ended = mirrel.ended()
    took = time.monotonic() - pressed
    check(ended and took < 1.0, f"Esc during the count ends the program within a second ({took:.2f} s)")
    check(mirrel.process.returncode == 0, f"exit status 0 (got {mirrel.process.returncode})")


def no_session_bus_stage():
    # Without a session bus the D-Bus library would launch a daemon of its own, which would outlive
    # the program and leave a file under the home directory.
    own_home = os.path.join(scratch.name, "home-without-bus")
    os.mkdir(own_home)
    bare = {name: value for name, value in env.items() if name != "DBUS_SESSION_BUS_ADDRESS"}
    mirrel = Mirrel(MIRREL, dict(bare, HOME=own_home), os.path.join(scratch.name, "mirrel-no-bus.log"))
    started.append(mirrel)
    if not check(mirrel.wait_for_window() is not None, "the window comes up without a session bus"):
        return
    mirrel.press("Escape")
    check(mirrel.ended(), "and ends on Esc")
    time.sleep(0.5)
    left = processes_with_home(own_home)
    check(not left, f"no process is left running from it {left}")
    for pid in left:
        os.kill(pid, signal.SIGTERM)
    written = [os.path.join(root, name) for root, dirs, files in os.walk(own_home) for name in dirs + files]
    check(not written, f"nothing was written to its home directory {written}")


signal.alarm(170)  # never hang, whatever the window does
try:
    window_stage()
    side_by_side_stage()
    help_stage()
    count_stage()
    quit_during_count_stage()
    no_session_bus_stage()
finally:
    for mirrel in started:
        if mirrel.process.poll() is None:
            mirrel.process.kill()
left = [os.path.join(root, name) for root, dirs, files in os.walk(home) for name in dirs + files]
check(not left, f"nothing was written to the home directory {left}")

if failures:
    for mirrel in started:
        sys.stderr.write(mirrel.output())
    print(f"{len(failures)} check(s) failed", file=sys.stderr)
    sys.exit(1)
