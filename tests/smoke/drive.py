"""Drives the real mirrel as a user would, through the X server (xdotool, xprop) and the
accessibility bus (AT-SPI). Needs $DISPLAY and a session bus: run under with-xvfb.sh and
dbus-run-session. Used by the smoke test and by scripts/screenshot.sh."""
import os
import re
import subprocess
import time

import pyatspi


def wait_for(predicate, seconds, step=0.1):
    """The first true value of predicate(), or None once `seconds` have passed."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(step)
    return None


def run(*args):
    return subprocess.run(args, capture_output=True, text=True, timeout=20).stdout


class Mirrel:
    """One running copy of the program, its output kept in a log file."""

    def __init__(self, program, env, log_path, *args):
        self.log = open(log_path, "w+")
        env = dict(env, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        self.process = subprocess.Popen([program, *args], env=env, stdout=self.log,
                                        stderr=subprocess.STDOUT)
        self.window = None

    def x_window(self, title, seconds=20):
        """The X window of this process titled `title`, or None."""
        def find():
            if self.process.poll() is not None:
                return None
            ids = run("xdotool", "search", "--all", "--pid", str(self.process.pid),
                      "--name", "^" + re.escape(title) + "$").split()
            return ids[0] if ids else None
        return wait_for(find, seconds)

    def wait_for_window(self, seconds=20):
        """The X window "MirrelLine" of this process, or None."""
        self.window = self.x_window("MirrelLine", seconds)
        return self.window

    def accessible(self, title, seconds=20):
        """This process's top-level window `title` on the accessibility bus, or None."""
        def find():
            desktop = pyatspi.Registry.getDesktop(0)
            for i in range(desktop.childCount):
                app = desktop.getChildAtIndex(i)
                if app is None or app.get_process_id() != self.process.pid:
                    continue
                for window in app:
                    if window is not None and window.name == title:
                        return window
            return None
        return wait_for(find, seconds, 0.2)

    def press(self, *keys, window=None):
        """Presses `keys` in the main window, or in the X window `window`."""
        run("xdotool", "windowfocus", "--sync", window or self.window)
        run("xdotool", "key", "--clearmodifiers", *keys)

    def ended(self, seconds=10):
        """Whether the process ends within `seconds`; it is killed when it does not."""
        try:
            self.process.wait(timeout=seconds)
            return True
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            return False

    def output(self):
        self.log.seek(0)
        return self.log.read()

    def size_hints(self):
        """(minimum, maximum, current) size of the window, as the window manager is told them."""
        hints = run("xprop", "-id", self.window, "WM_NORMAL_HINTS")
        minimum = re.search(r"minimum size: (\d+) by (\d+)", hints)
        maximum = re.search(r"maximum size: (\d+) by (\d+)", hints)
        info = run("xwininfo", "-id", self.window)
        size = (re.search(r"Width: (\d+)", info).group(1), re.search(r"Height: (\d+)", info).group(1))
        return (minimum.groups() if minimum else None, maximum.groups() if maximum else None, size)


def children(accessible, role):
    return [child for child in accessible if child is not None and child.getRole() == role]


def click(accessible):
    box = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    run("xdotool", "mousemove", "--sync", str(box.x + box.width // 2), str(box.y + box.height // 2),
        "click", "1")


class MainWindow:
    """The controls of "MirrelLine" as the accessibility bus shows them."""

    def __init__(self, dialog):
        self.dialog = dialog
        (self.project_type,) = children(dialog, pyatspi.ROLE_COMBO_BOX)
        (self.path_box,) = children(dialog, pyatspi.ROLE_TEXT)
        self.buttons = {button.name: button for button in children(dialog, pyatspi.ROLE_PUSH_BUTTON)}
        (self.total,) = [label for label in children(dialog, pyatspi.ROLE_LABEL) if label.name == "Total"]
        (self.total_label,) = [label for label in children(dialog, pyatspi.ROLE_LABEL) if label.name == "Total:"]
        (self.status,) = children(dialog, pyatspi.ROLE_STATUS_BAR)

    def path_text(self):
        return self.path_box.queryText().getText(0, -1)

    def labelled_by(self, accessible):
        """The accessibles that the bus says label `accessible`."""
        return [relation.getTarget(i) for relation in accessible.getRelationSet()
                if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY
                for i in range(relation.getNTargets())]


def choose_type(mirrel, window, downs):
    """Picks the type `downs` steps below the prompt, from the keyboard: the list is the fifth
    tab stop counted from "Start", which has the focus."""
    mirrel.press("Tab", "Tab", "Tab", "Tab", *(["Down"] * downs))


def choose_directory(mirrel, window, directory):
    """Opens the chooser with "...", enters `directory` in it and presses "Choose". False when the
    chooser did not come up."""
    click(window.buttons["Browse for a directory"])
    chooser = mirrel.accessible("Please choose a directory...")
    if chooser is None:
        return False
    (name_box,) = [t for t in children(chooser, pyatspi.ROLE_TEXT) if t.name == "Directory:"]
    name_box.queryEditableText().setTextContents(directory)
    (choose,) = [b for panel in children(chooser, pyatspi.ROLE_PANEL)
                 for b in children(panel, pyatspi.ROLE_PUSH_BUTTON) if b.name == "Choose"]
    click(choose)
    return True


def make_tree(root):
    """A small tree of C++ sources and others; returns its C++ || C total."""
    files = {
        "a.cpp": b"int main()\n{\n}\n",                  # 3
        "sub/b.h": b"#pragma once\r\nint b;\r\n",        # 2: CR LF is one line end
        "sub/deeper/c.CPP": b"x\ny",                     # 2: the last line has no end
        "sub/.hidden/d.H": b"\n\n\n\n",                  # 4: hidden folders are walked
        "notes.txt": b"not counted\n",
        "e.hpp": b"not counted\n",
    }
    for name, data in files.items():
        path = os.path.join(root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as out:
            out.write(data)
    return 11


def make_fan_out_tree(root, depth):
    """A tree of a few entries whose walk takes hours: each level holds one C++ file and two links
    to the next level, and links to directories are walked, so the count meets 2**depth - 1 files.
    Returns the directory to count."""
    for level in range(depth):
        directory = os.path.join(root, f"l{level}")
        os.makedirs(directory, exist_ok=True)
        with open(os.path.join(directory, "f.cpp"), "wb") as out:
            out.write(b"x\n")
        if level + 1 < depth:
            for name in ("a", "b"):
                os.symlink(os.path.join(root, f"l{level + 1}"), os.path.join(directory, name))
    return os.path.join(root, "l0")


def processes_with_home(home):
    """The ids of this user's processes whose environment has HOME=`home`."""
    wanted = b"HOME=" + os.fsencode(home)
    found = []
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open(f"/proc/{pid}/environ", "rb") as environ:
                if wanted in environ.read().split(b"\0"):
                    found.append(int(pid))
        except OSError:
            pass
    return found
