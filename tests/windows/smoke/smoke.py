#!/usr/bin/env python3
"""mirrel.exe under Wine and Xvfb, driven as a person would, with keys.

    smoke.py WINE_RUN PREFIX MIRREL_EXE MIRREL_COUNT_EXE WINDOW_PROBE_EXE

The window "MirrelLine" opens with its icon and cannot be resized; a project type is chosen in the
list, a directory through the folder browser, Start is pressed; the status bar then reads
"Complete!" and the total equals mirrel-count.exe's for the same directory. Esc ends the program.
What the window shows is read from outside by window-probe.exe.
"""
import glob
import os
import shutil
import subprocess
import sys
import tempfile
import time

WINE_RUN, PREFIX, MIRREL, COUNT, PROBE = sys.argv[1:6]
failures = []


def check(condition, what):
    print(("ok:   " if condition else "FAIL: ") + what)
    if not condition:
        failures.append(what)


def wine(*arguments):
    """Runs a program to its end. Its output goes through a file, not a pipe: Wine's own processes
    started meanwhile would hold a pipe open for as long as the window runs."""
    with tempfile.TemporaryFile() as out:
        done = subprocess.run([WINE_RUN, PREFIX, *arguments], stdin=subprocess.DEVNULL, stdout=out,
                              stderr=subprocess.DEVNULL, timeout=60)
        out.seek(0)
        done.stdout = out.read()
    return done


def probe():
    done = wine(PROBE)
    if done.returncode != 0:
        return None
    return dict(line.split("\t", 1) for line in done.stdout.decode().splitlines() if "\t" in line)


def wait_for(what, condition, seconds=30):
    deadline = time.time() + seconds
    while time.time() < deadline:
        state = probe()
        if state is not None and condition(state):
            return state
        time.sleep(0.3)
    check(False, what + " (last state: %r)" % (probe(),))
    return probe() or {}


def xdotool(*arguments):
    return subprocess.run(["xdotool", *arguments], capture_output=True, text=True, timeout=20).stdout.strip()


def keys(*names):
    for name in names:
        xdotool("key", "--delay", "100", name)
        time.sleep(0.3)


# A window that is shown and was not among `before`. The folder browser is found this way: its
# title is Wine's own and follows the user's language.
def new_window(before, seconds=20):
    deadline = time.time() + seconds
    while time.time() < deadline:
        found = [w for w in xdotool("search", "--onlyvisible", "--name", ".").split() if w not in before]
        if found:
            return found[0]
        time.sleep(0.3)
    return None


def x_window(name, seconds=30):
    deadline = time.time() + seconds
    while time.time() < deadline:
        found = xdotool("search", "--name", name).split()
        if found:
            return found[0]
        time.sleep(0.3)
    return None


# The Wine server of the tests before (without an X server) goes first: this one belongs to ours.
subprocess.run(["wineserver", "-w"], env=dict(os.environ, WINEPREFIX=PREFIX), capture_output=True, timeout=60)

# The tree to count sits on the desktop, where the folder browser shows it at the top level.
desktops = [d for d in glob.glob(os.path.join(PREFIX, "drive_c/users/*/Desktop")) if "/Public/" not in d]
if not desktops:
    wine("cmd", "/c", "echo")  # lets Wine make the user's folders
    desktops = [d for d in glob.glob(os.path.join(PREFIX, "drive_c/users/*/Desktop")) if "/Public/" not in d]
tree = os.path.join(desktops[0], "smoketree")
shutil.rmtree(tree, ignore_errors=True)
for relative, data in {"a.cpp": b"1\r\n2\r\n3\r\n", "sub/b.h": b"x\ny", "sub/c.txt": b"no\n",
                       "deep/er/d.CPP": b"\n" * 10, "e.cpp": b"one\x1atwo\n"}.items():
    os.makedirs(os.path.dirname(os.path.join(tree, relative)), exist_ok=True)
    with open(os.path.join(tree, relative), "wb") as f:
        f.write(data)
windows_tree = "C:\\users\\%s\\Desktop\\smoketree" % os.path.basename(os.path.dirname(desktops[0]))
expected = wine(COUNT, "--type", "cpp", windows_tree).stdout.decode().strip()
check(expected == "16", "mirrel-count.exe counts the tree (%r)" % expected)

program = subprocess.Popen([WINE_RUN, PREFIX, MIRREL], stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
try:
    state = wait_for("the window opens", lambda s: s.get("status", "").startswith("Mirrel"))
    check(state.get("title") == "MirrelLine", "titled MirrelLine")
    style, ex_style = int(state.get("style", "0"), 16), int(state.get("exstyle", "0"), 16)
    check(style & 0x00C80000 == 0x00C80000, "a caption and a system menu (style %08X)" % style)
    check(style & 0x00070000 == 0, "no sizing border, no minimise or maximise box")
    check(ex_style & 0x00040010 == 0x00040010, "taskbar button and drops accepted (%08X)" % ex_style)
    check(state.get("path") == "Please choose a directory...", "the path box's prompt")
    check(state.get("type") == "0" and state.get("types") == "6", "six types, the prompt selected")
    check(state.get("total") == "", "no total yet")

    window = x_window("MirrelLine")
    check(window is not None, "the X window is there")
    size_hints = subprocess.run(["xprop", "-id", window, "WM_NORMAL_HINTS"], capture_output=True,
                                text=True).stdout
    minimum = [l.split(":")[1].strip() for l in size_hints.splitlines() if "minimum size" in l]
    maximum = [l.split(":")[1].strip() for l in size_hints.splitlines() if "maximum size" in l]
    check(minimum and minimum == maximum, "fixed size for the window system (%s)" % size_hints.strip())
    # Wine hands the window's icon to the X server: one handle of the standard 32-pixel size serves
    # as the big and the small icon. (Asked from another process, WM_GETICON answers 0 under Wine.)
    net_icon = subprocess.run(["xprop", "-id", window, "_NET_WM_ICON"], capture_output=True, text=True).stdout
    check("Icon (32 x 32)" in net_icon,
          "the window shows its icon: %s" % [l.strip() for l in net_icon.splitlines() if "Icon (" in l])

    xdotool("windowfocus", "--sync", window)
    keys("shift+Tab", "Down")  # the project-type list, then its first type
    wait_for("C++ || C is chosen", lambda s: s.get("type") == "1")

    shown = set(xdotool("search", "--onlyvisible", "--name", ".").split())
    keys("shift+Tab", "space")  # "...": the folder browser
    browser = new_window(shown)
    check(browser is not None, "the folder browser opens")
    time.sleep(1)
    keys("shift+Tab")  # from OK to the tree of folders
    for letter in "smoketree":
        xdotool("type", "--delay", "80", letter)
    time.sleep(0.5)
    keys("Return")
    state = wait_for("the chosen folder is in the path box", lambda s: s.get("path", "").endswith("smoketree"))
    check(state.get("path", "").lower() == windows_tree.lower(), "path box: %r" % state.get("path"))

    keys("Tab", "Tab", "Return")  # from "..." to the list, then Start
    state = wait_for("the count completes", lambda s: s.get("status") == "Complete!")
    check(state.get("total") == expected, "the window's total %r is mirrel-count's %r" % (state.get("total"), expected))

    xdotool("windowfocus", "--sync", window)
    keys("Escape")
    program.wait(timeout=20)
    check(program.returncode == 0, "Esc ends the program (exit %r)" % program.returncode)
finally:
    if program.poll() is None:
        program.kill()
    shutil.rmtree(tree, ignore_errors=True)
    subprocess.run(["wineserver", "-k"], env=dict(os.environ, WINEPREFIX=PREFIX), capture_output=True)

if failures:
    print("%d checks failed" % len(failures))
    sys.exit(1)
print("the window works under Wine")
