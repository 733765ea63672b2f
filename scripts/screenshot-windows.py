#!/usr/bin/env python3
"""Counts a copy of Mirrel's sources through mirrel.exe under Wine and saves the window.

    screenshot-windows.py WINE_RUN PREFIX MIRREL_EXE WINDOW_PROBE_EXE SOURCE_DIR OUTPUT_PNG

Run by scripts/screenshot-windows.sh under Xvfb. Wine draws the window's frame itself (there is no
window manager), so the picture shows the caption as Windows would.
"""
import glob
import os
import shutil
import subprocess
import sys
import tempfile
import time

WINE_RUN, PREFIX, MIRREL, PROBE, SOURCE, OUTPUT = sys.argv[1:7]


def wine(*arguments):
    with tempfile.TemporaryFile() as out:
        subprocess.run([WINE_RUN, PREFIX, *arguments], stdin=subprocess.DEVNULL, stdout=out,
                       stderr=subprocess.DEVNULL, timeout=60)
        out.seek(0)
        return out.read().decode()


def state():
    return dict(line.split("\t", 1) for line in wine(PROBE).splitlines() if "\t" in line)


def key(*names):
    for name in names:
        subprocess.run(["xdotool", "key", name], check=True)
        time.sleep(0.4)


wine("reg", "add", "HKCU\\Software\\Wine\\X11 Driver", "/v", "Managed", "/d", "N", "/f")
desktop = [d for d in glob.glob(os.path.join(PREFIX, "drive_c/users/*/Desktop")) if "/Public/" not in d][0]
copy = os.path.join(desktop, "mirrel")
shutil.rmtree(copy, ignore_errors=True)
for part in ("engine", "platform", "cli", "presenter", "ui", "app"):
    shutil.copytree(os.path.join(SOURCE, part), os.path.join(copy, part))

program = subprocess.Popen([WINE_RUN, PREFIX, MIRREL], stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
try:
    for _ in range(100):
        window = subprocess.run(["xdotool", "search", "--name", "MirrelLine"], capture_output=True,
                                text=True).stdout.split()
        if window:
            break
        time.sleep(0.3)
    time.sleep(1)
    subprocess.run(["xdotool", "windowfocus", "--sync", window[0]], check=True)
    key("shift+Tab", "Down", "shift+Tab", "space")
    time.sleep(2)
    key("shift+Tab")
    subprocess.run(["xdotool", "type", "--delay", "80", "mirrel"], check=True)
    key("Return")
    time.sleep(1)
    key("Tab", "Tab", "Return")
    for _ in range(100):
        if state().get("status") == "Complete!":
            break
        time.sleep(0.3)
    time.sleep(1)
    subprocess.run(["import", "-window", window[0], OUTPUT], check=True)
    print("saved", OUTPUT, state().get("total"), "lines")

    # Ctrl+B: that count's breakdown in its own window.
    key("ctrl+b")
    breakdown = []
    for _ in range(50):
        breakdown = subprocess.run(["xdotool", "search", "--name", "^Breakdown - "],
                                   capture_output=True, text=True).stdout.split()
        if breakdown:
            break
        time.sleep(0.3)
    if not breakdown:
        sys.exit("the breakdown window did not open")
    time.sleep(1.5)
    shot = OUTPUT[:-len(".png")] + "-breakdown.png"
    subprocess.run(["import", "-window", breakdown[0], shot], check=True)
    print("saved", shot)
    # Without a window manager the keyboard stays with the breakdown window: the program is ended
    # from outside (the finally below).
finally:
    if program.poll() is None:
        program.kill()
    shutil.rmtree(copy, ignore_errors=True)
