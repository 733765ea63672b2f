"""A git repository made with real git for the git options' tests: several commits with a rename,
a deleted file, CRLF and NUL files, a binary file, a file over 4 MiB, non-UTF-8 names, a
submodule, symbolic links and .gitignore files at several levels. Nothing is downloaded."""

import os
import subprocess
import sys

_failures = []
_checks = 0


def check(condition, what):
    """One check of a script: a failure is named on standard error and counted for summary()."""
    global _checks
    _checks += 1
    if not condition:
        _failures.append(what)
        print("FAILED:", what, file=sys.stderr)


def summary():
    """Prints how many checks passed and failed; the script's exit status."""
    print(f"{_checks - len(_failures)} passed, {len(_failures)} failed")
    return 1 if _failures else 0


# The extensions the tests count: every file below that matters has one of them.
EXTENSIONS = ("c", "h", "o", "log")

ENV = dict(os.environ, GIT_AUTHOR_NAME="t", GIT_AUTHOR_EMAIL="t@example.org",
           GIT_COMMITTER_NAME="t", GIT_COMMITTER_EMAIL="t@example.org",
           GIT_CONFIG_NOSYSTEM="1", HOME="/nonexistent", LC_ALL="C")


def git(repo, *args, check=True, input=None):
    if isinstance(input, str):
        input = input.encode()
    result = subprocess.run(["git", "-C", repo, *args], env=ENV, capture_output=True, input=input)
    if check and result.returncode != 0:
        raise RuntimeError(f"git {args}: {result.stderr.decode(errors='replace')}")
    return result.stdout


def write(repo, path, data):
    full = os.path.join(os.fsencode(repo), os.fsencode(path) if isinstance(path, str) else path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "wb") as f:
        f.write(data.encode() if isinstance(data, str) else data)


def lines(count, text="x = {};"):
    return "".join(text.format(i) + "\n" for i in range(count))


def make_repo(root):
    """Makes root/repo (and root/sub-origin for its submodule); returns the repository's path."""
    origin = os.path.join(root, "sub-origin")
    os.makedirs(origin)
    git(origin, "init", "-q", "-b", "main")
    write(origin, "s.c", "int s;\n")
    git(origin, "add", "-A")
    git(origin, "commit", "-qm", "sub")

    repo = os.path.join(root, "repo")
    os.makedirs(repo)
    git(repo, "init", "-q", "-b", "main")
    git(repo, "config", "core.autocrlf", "false")
    write(repo, "src/main.c", lines(40))
    write(repo, "src/util.h", lines(30, "int util{};"))
    write(repo, "src/crlf.c", lines(12).replace("\n", "\r\n"))
    # A NUL past git's first 8000 bytes: text to git, the end of the count to the line rule.
    write(repo, "src/nul.c", lines(1200) + "\0tail\nmore\n")
    write(repo, "data/blob.c", b"\x00\x01\x02binary\n" * 50)
    write(repo, "big/big.c", lines(700_000))
    write(repo, b"src/caf\xe9.c", lines(5))  # Latin-1, not UTF-8
    write(repo, "src/\u00fcn\u00ef.c", lines(6))
    write(repo, "old/gone.c", lines(9))
    write(repo, "tracked.o", "forced past the ignore rules\n")
    write(repo, ".gitignore", "build/\n*.o\n!keep.o\n/anchored.c\n**/gen/*.c\n*.log\n")
    write(repo, "src/.gitignore", "local.c\n")
    write(repo, "src/deep/.gitignore", "*.h\n!wanted.h\n")
    write(repo, "src/deep/kept.c", lines(3))
    os.symlink("main.c", os.path.join(repo, "src/link.c"))
    os.symlink("src", os.path.join(repo, "srclink"))
    git(repo, "add", "-A")
    git(repo, "add", "-f", "tracked.o")
    git(repo, "-c", "protocol.file.allow=always", "submodule", "add", "-q", origin, "ext/sub")
    git(repo, "commit", "-qm", "first")
    git(repo, "tag", "v1")

    # Second: a rename with an edit, a deleted file, changed lines, CRLF changed.
    git(repo, "mv", "src/util.h", "src/tools.h")
    write(repo, "src/tools.h", lines(30, "int util{};") + "int more;\n")
    git(repo, "rm", "-q", "old/gone.c")
    write(repo, "src/main.c", lines(20) + "changed\n" + lines(25))
    write(repo, "src/crlf.c", lines(14).replace("\n", "\r\n"))
    git(repo, "add", "-A")
    git(repo, "commit", "-qm", "second")

    # Third: the big file grows, the binary file changes, a file moves to another folder.
    with open(os.path.join(repo, "big/big.c"), "a") as f:
        f.write(lines(1000, "y = {};"))
    write(repo, "data/blob.c", b"\x00\x03binary\n" * 60)
    os.makedirs(os.path.join(repo, "lib"))
    git(repo, "mv", "src/deep/kept.c", "lib/kept.c")
    write(repo, "lib/new.c", lines(7))
    git(repo, "add", "-A")
    git(repo, "commit", "-qm", "third")
    return repo


def add_untracked(repo, root):
    """Files git ignores, and some it does not, at several levels of the working tree."""
    for path in ("build/out.c", "src/build/x.c", "a.o", "anchored.c", "src/gen/g.c", "gen/g2.c",
                 "src/local.c", "src/deep/x.h", "debug.log", "info-excluded.c",
                 "global-excluded.c"):
        write(repo, path, "ignored\n")
    for path in ("keep.o", "src/anchored.c", "src/deep/wanted.h", "untracked.c", "src/gen/g.h"):
        write(repo, path, "counted\n")
    write(repo, ".git/inside.c", "never counted\n")
    write(repo, ".git/info/exclude", "info-excluded.c\n")
    excludes = os.path.join(root, "global-excludes")
    write(root, "global-excludes", "global-excluded.c\n")
    git(repo, "config", "core.excludesFile", excludes)
