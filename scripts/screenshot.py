#!/usr/bin/python3
"""Takes the screenshots of the real window (run by scripts/screenshot.sh under Xvfb):
the window as it opens, after counting a copy of Mirrel's own sources, that count's breakdown, and
the History view of a clone of Mirrel's repository.

    screenshot.py MIRREL REPO OUT_DIR
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "smoke"))
from drive import Mirrel, MainWindow, choose_directory, choose_type, click, run, wait_for  # noqa: E402
import pyatspi  # noqa: E402


def find(accessible, role, predicate, depth=12):
    """The first accessible below `accessible` of `role` whose name passes `predicate`."""
    if accessible is None or depth == 0:
        return None
    for child in accessible:
        if child is None:
            continue
        if child.getRole() == role and predicate(child.name):
            return child
        found = find(child, role, predicate, depth - 1)
        if found is not None:
            return found
    return None

program, repo, out_dir = sys.argv[1:4]
signal.alarm(120)
scratch = tempfile.TemporaryDirectory(prefix="mirrel-shot-")

# A tidy path to show in the window: a copy of the sources in /tmp/mirrel-screenshot/mirrel.
shown = "/tmp/mirrel-screenshot"
shutil.rmtree(shown, ignore_errors=True)
tree = os.path.join(shown, "mirrel")
for top in ("platform", "engine", "cli", "ui", "app", "res"):
    shutil.copytree(os.path.join(repo, top), os.path.join(tree, top),
                    ignore=shutil.ignore_patterns("*.png", "*.ico"))

mirrel = Mirrel(program, dict(os.environ, HOME=scratch.name), os.path.join(scratch.name, "log"))
try:
    if mirrel.wait_for_window() is None:
        sys.exit("mirrel did not show its window:\n" + mirrel.output())
    window = MainWindow(mirrel.accessible("MirrelLine"))
    run("import", "-window", mirrel.window, os.path.join(out_dir, "mirrel-window.png"))

    choose_type(mirrel, window, 1)
    if not choose_directory(mirrel, window, tree) or not wait_for(lambda: window.path_text() == tree, 10):
        sys.exit("the directory could not be chosen")
    click(window.buttons["Start"])
    if not wait_for(lambda: window.status.name == "Complete!", 30):
        sys.exit(f"the count did not complete: {window.status.name!r}")
    wait_for(lambda: False, 0.3)  # let the last repaint reach the screen
    run("import", "-window", mirrel.window, os.path.join(out_dir, "mirrel-count.png"))

    # Ctrl+B: the breakdown of that count in its own window.
    mirrel.press("ctrl+b")
    breakdown = mirrel.x_window("Breakdown - " + tree, 10)
    if breakdown is None:
        sys.exit("the breakdown window did not open")
    wait_for(lambda: False, 0.5)
    run("import", "-window", breakdown, os.path.join(out_dir, "mirrel-breakdown.png"))
    run("xdotool", "windowclose", breakdown)
    print(f"counted {window.total.name} lines; screenshots in {out_dir}")

    # The History view of a clone of the repository: its C++ by top folder, commit by commit.
    clone = os.path.join(shown, "mirrel-git")
    subprocess.run(["git", "clone", "-q", repo, clone], check=True)
    if not choose_directory(mirrel, window, clone) or not wait_for(lambda: window.path_text() == clone, 10):
        sys.exit("the clone could not be chosen")
    click(window.buttons["Start"])
    if not wait_for(lambda: window.status.name == "Complete!", 60):
        sys.exit(f"the count of the clone did not complete: {window.status.name!r}")
    mirrel.press("ctrl+b")
    title = "Breakdown - " + clone
    breakdown = mirrel.x_window(title, 10)
    tab = find(mirrel.accessible(title), pyatspi.ROLE_PAGE_TAB, lambda name: name == "History")
    if breakdown is None or tab is None:
        sys.exit("the breakdown of the clone has no History view")
    click(tab)
    if not wait_for(lambda: find(mirrel.accessible(title), pyatspi.ROLE_LABEL,
                                 lambda name: name.endswith("Complete!")), 60):
        sys.exit("the history was not counted")
    wait_for(lambda: False, 0.5)
    run("import", "-window", breakdown, os.path.join(out_dir, "mirrel-history.png"))
    run("xdotool", "windowclose", breakdown)
    mirrel.press("Escape")
    mirrel.ended()
finally:
    if mirrel.process.poll() is None:
        mirrel.process.kill()
    shutil.rmtree(shown, ignore_errors=True)
