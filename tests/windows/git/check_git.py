#!/usr/bin/env python3
"""The git options of mirrel-count.exe under Wine against mirrel-count on Linux, on repositories
made here with Linux git.

    check_git.py WINE_RUN PREFIX MIRREL_COUNT_EXE LINUX_MIRREL_COUNT

The Linux program is checked against git itself (tests/git); here each command line must give the
same exit code, the same records and the same messages on both, paths apart, which the Windows
program writes in Windows form (Z:\\tmp\\... for /tmp/...). A walk lists a folder in another order
under Wine, so the lines of each output are compared as sets. The repositories hold no symbolic
links: Wine shows a Unix link as what it points to, which Windows itself would not.
"""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "git"))
import fixture  # noqa: E402

WINE_RUN, PREFIX, EXE, LINUX = map(os.path.abspath, sys.argv[1:5])
EXT = ["--ext", "c,h"]
ENV = dict(os.environ, HOME="/nonexistent", XDG_CONFIG_HOME="/nonexistent")
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what)


def windows_path(path):
    return "Z:" + path.replace("/", "\\")


def linux_form(data):
    """Windows paths made Linux paths again: Z:\\x\\y -> /x/y, to the end of the field."""
    text = data.decode("utf-8", "surrogateescape")
    out, i = [], 0
    while i < len(text):
        if text.startswith("Z:\\", i) or text.startswith("Z:/", i):
            j = i + 2
            while j < len(text) and text[j] not in "\t\n\0":
                j += 1
            path = text[i + 2:j]
            # tsv escapes a backslash as two
            out.append(path.replace("\\\\" if path.startswith("\\\\") else "\\", "/"))
            i = j
        else:
            out.append(text[i])
            i += 1
    return "".join(out)


def run_linux(arguments, cwd):
    done = subprocess.run([LINUX, *arguments], capture_output=True, timeout=120, cwd=cwd, env=ENV)
    return done.returncode, done.stdout.decode("utf-8", "surrogateescape"), \
        done.stderr.decode("utf-8", "surrogateescape")


def run_windows(arguments, cwd):
    # Through files, not pipes: a Wine process started meanwhile may keep a pipe open long after.
    arguments = [windows_path(a) if a.startswith("/") else a for a in arguments]
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        done = subprocess.run([WINE_RUN, PREFIX, EXE, *arguments], stdin=subprocess.DEVNULL,
                              stdout=out, stderr=err, timeout=180, cwd=cwd)
        out.seek(0)
        err.seek(0)
        return done.returncode, linux_form(out.read()), linux_form(err.read())


def agree(arguments, cwd=None, what=None):
    """Runs both; they must agree. Returns the Linux result."""
    linux = run_linux(arguments, cwd)
    windows = run_windows(arguments, cwd)
    what = what or " ".join(arguments)
    check(windows[0] == linux[0], f"{what}: exit code {windows[0]} == {linux[0]}\n"
          f"  windows: {windows[2]!r}\n  linux:   {linux[2]!r}")
    for name, i in (("output", 1), ("messages", 2)):
        w, lin = sorted(windows[i].split("\n")), sorted(linux[i].split("\n"))
        check(w == lin, f"{what}: the same {name}\n  only windows: "
              f"{sorted(set(w) - set(lin))}\n  only linux:   {sorted(set(lin) - set(w))}")
    return linux


def make_repo(root):
    repo = os.path.join(root, "repo")
    os.makedirs(repo)
    fixture.git(repo, "init", "-q", "-b", "main")
    fixture.git(repo, "config", "core.autocrlf", "false")
    fixture.write(repo, "src/main.c", fixture.lines(40))
    fixture.write(repo, "src/util.h", fixture.lines(30, "int util{};"))
    fixture.write(repo, "src/crlf.c", fixture.lines(12).replace("\n", "\r\n"))
    fixture.write(repo, "src/\u00e9t\u00e9/caf\u00e9.c", fixture.lines(5))
    fixture.write(repo, "old/gone.c", fixture.lines(9))
    fixture.write(repo, "deep/a/b/c/d.h", fixture.lines(3))
    fixture.write(repo, ".gitignore", "build/\n*.log.c\n")
    fixture.write(repo, "src/.gitignore", "local.c\n")
    fixture.git(repo, "add", "-A")
    fixture.git(repo, "commit", "-qm", "first")
    fixture.git(repo, "tag", "v1")
    # A rename with an edit, a deletion, changed lines; then a move to another folder.
    fixture.git(repo, "mv", "src/util.h", "src/tools.h")
    fixture.write(repo, "src/tools.h", fixture.lines(30, "int util{};") + "int more;\n")
    fixture.git(repo, "rm", "-q", "old/gone.c")
    fixture.write(repo, "src/main.c", fixture.lines(20) + "changed\n" + fixture.lines(25))
    fixture.git(repo, "add", "-A")
    fixture.git(repo, "commit", "-qm", "second")
    os.makedirs(os.path.join(repo, "lib"))
    fixture.git(repo, "mv", "deep/a/b/c/d.h", "lib/d.h")
    fixture.write(repo, "lib/new.c", fixture.lines(7))
    fixture.git(repo, "add", "-A")
    fixture.git(repo, "commit", "-qm", "third")
    # The working tree: edited, deleted, new, ignored.
    fixture.write(repo, "src/main.c", fixture.lines(50))
    os.unlink(os.path.join(repo, "src/crlf.c"))
    fixture.write(repo, "src/fresh.c", fixture.lines(4))
    fixture.write(repo, "build/out.c", "ignored\n")
    fixture.write(repo, "src/local.c", "ignored\n")
    fixture.write(repo, "x.log.c", "ignored\n")
    return repo


# Every path below a folder whose name is not ASCII, which the system takes in UTF-16.
with tempfile.TemporaryDirectory(prefix="mirrel-git-windows-\u00e9\u65e5-") as root:
    repo = make_repo(root)
    bare = os.path.join(root, "bare.git")
    subprocess.run(["git", "clone", "-q", "--bare", repo, bare], check=True, env=fixture.ENV)
    empty = os.path.join(root, "empty")
    fixture.git(root, "init", "-q", empty)
    plain = os.path.join(root, "plain")
    os.makedirs(plain)
    dirA, dirB = os.path.join(root, "side-a"), os.path.join(root, "side-b")
    shutil.copytree(os.path.join(repo, "src"), dirA)
    shutil.copytree(os.path.join(repo, "src"), dirB)
    fixture.write(dirB, "main.c", fixture.lines(45))
    os.rename(os.path.join(dirB, "tools.h"), os.path.join(dirB, "moved.h"))
    tsv = [*EXT, "--format", "tsv"]

    # A revision's tree, in the repository, a folder of it, a bare clone and named by a tree-ish.
    code, out, _ = agree([*tsv, "--rev", "HEAD", repo])
    check(code == 0 and "HEAD:src/tools.h" in out and "HEAD:src/\u00e9t\u00e9/caf\u00e9.c" in out,
          f"--rev HEAD counts the revision's files by their names in it ({out!r})")
    for arguments in (["--rev", "v1", repo + "/src"], ["--rev", "HEAD:src", repo],
                      ["--rev", "HEAD~1", bare], ["--rev", "HEAD", bare + "/src"],
                      ["--rev", "HEAD", "--by-dir", repo], ["--rev", "v1", "--top", "2", repo],
                      ["--rev", "HEAD", "--split", repo]):
        check(agree([*tsv, *arguments])[0] == 0, f"{arguments}: counts")
    agree([*EXT, "--rev", "HEAD", repo + "/src/"], what="--rev HEAD, a folder with a separator")
    agree([*EXT, "--rev", "HEAD", "."], cwd=os.path.join(repo, "src"), what="--rev HEAD .")

    # The working tree as git sees it.
    for arguments in (["--tracked", "--show-skipped", repo], ["--gitignore", "--show-skipped", repo],
                      ["--tracked", repo + "/src"], ["--gitignore", repo + "/src/"]):
        check(agree([*tsv, *arguments])[0] == 0, f"{arguments}: counts")
    code, out, err = agree([*tsv, "--tracked", "--show-skipped", repo])
    check("skipped (not tracked): " + repo + "/src/fresh.c" in err and
          repo + "/src/main.c" in out, f"--tracked: tracked files only ({err!r})")

    # Diffs: two revisions, a revision and the working tree either way round, two folders.
    for arguments in (["--diff", "v1", "HEAD", repo], ["--diff", "v1", "HEAD~1", repo + "/src"],
                      ["--diff", "HEAD", repo], ["--diff", repo, "HEAD"],
                      ["--diff", "v1", "HEAD", "--split", repo], ["--diff", dirA, dirB],
                      ["--diff", "HEAD~1", "HEAD", bare]):
        check(agree([*tsv, *arguments])[0] == 0, f"{arguments}: compares")
    code, out, _ = agree([*tsv, "--diff", "HEAD", "."], cwd=os.path.join(repo, "src"))
    check(code == 0 and "src/fresh.c" in out and "lib/new.c" not in out,
          f"--diff HEAD . in a folder compares that folder ({out!r})")
    code, out, _ = agree([*EXT, "--format", "html", "--diff", "v1", "HEAD~1", repo])
    check(code == 0 and out.startswith("<!DOCTYPE html>"), "--diff --format html: the page")

    # Failures, each in the program's own words and the same on both.
    for arguments in (["--rev", "nosuch", repo], ["--rev", "HEAD", repo + "/nosuch"],
                      ["--rev", "HEAD", bare + "/nosuch"], ["--rev", "HEAD", empty],
                      ["--rev", "HEAD", plain], ["--rev", "HEAD:src/main.c", repo],
                      ["--tracked", plain], ["--tracked", root + "/nosuch"],
                      ["--gitignore", repo + "/.git"], ["--tracked", bare],
                      ["--diff", "v1", "HEAD", repo + "/nosuch"], ["--diff", "v1", "nosuch", repo],
                      ["--diff", "HEAD", empty], ["--diff", "HEAD", plain]):
        code = agree([*tsv, *arguments])[0]
        check(code != 0, f"{arguments}: fails ({code})")

    # A damaged loose object is that file's failure line, at once.
    damaged = os.path.join(root, "damaged")
    fixture.git(root, "init", "-q", damaged)
    fixture.write(damaged, "a.c", fixture.lines(200))
    fixture.write(damaged, "b.c", fixture.lines(3))
    fixture.git(damaged, "add", "-A")
    fixture.git(damaged, "commit", "-qm", "one")
    blob = fixture.git(damaged, "rev-parse", "HEAD:a.c").decode().strip()
    loose = os.path.join(damaged, ".git", "objects", blob[:2], blob[2:])
    os.chmod(loose, 0o644)
    with open(loose, "r+b") as f:
        f.truncate(os.path.getsize(loose) - 9)
    code, out, err = agree([*tsv, "--rev", "HEAD", damaged])
    check("a.c" in err and "HEAD:b.c" in out, f"--rev of a damaged blob: its failure line ({err!r})")

    # Without git options the tool counts as before: the git build changes nothing there.
    agree([*tsv, repo], what="a plain count of the working tree")

if failures:
    print("%d checks failed" % len(failures))
    sys.exit(1)
print("the git options of mirrel-count.exe agree with mirrel-count")
