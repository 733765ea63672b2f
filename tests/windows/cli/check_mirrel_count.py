#!/usr/bin/env python3
"""mirrel-count.exe under Wine against mirrel-count on Linux, over the same trees.

    check_mirrel_count.py WINE_RUN PREFIX MIRREL_COUNT_EXE LINUX_MIRREL_COUNT git|nogit

The last argument says whether the Windows build has the git options (tests/windows/git checks
them); without them each must say that it is not available.

The two list a directory in different orders (Linux in the order the file system keeps, Wine in
name order), so the reports are compared as the set of (file, its own lines) pairs; the final
total, the messages, the exit codes and every other byte of the output must be the same, paths
apart, which the Windows program writes in Windows form (Z:\\tmp\\... for /tmp/...).
"""
import os
import subprocess
import sys
import tempfile

WINE_RUN, PREFIX, EXE, LINUX, GIT = sys.argv[1:6]
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what)


def run_linux(*arguments):
    done = subprocess.run([LINUX, *arguments], capture_output=True, timeout=60)
    return done.returncode, done.stdout, done.stderr


def run_windows(*arguments):
    # Through files, not pipes: a Wine process started meanwhile may keep a pipe open long after.
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        done = subprocess.run([WINE_RUN, PREFIX, EXE, *arguments], stdin=subprocess.DEVNULL,
                              stdout=out, stderr=err, timeout=120)
        out.seek(0)
        err.seek(0)
        return done.returncode, out.read(), err.read()


def windows_path(path):
    return "Z:" + path.replace("/", "\\")


def linux_form(data):
    """Windows paths in the output made Linux paths again: Z:\\x\\y -> /x/y."""
    text = data.decode("utf-8", "surrogateescape")
    out, i = [], 0
    while i < len(text):
        if text.startswith("Z:\\", i):
            j = i + 2
            while j < len(text) and text[j] not in "\t\n\0":
                j += 1
            # A message ends its path with ".", which stays.
            out.append(text[i + 2:j].replace("\\", "/"))
            i = j
        else:
            out.append(text[i])
            i += 1
    return "".join(out)


def per_file_counts(reports, end="\n"):
    """{path: its own lines} from --reports output, and the final total."""
    lines = [line for line in reports.split(end) if line]
    pairs = [line.split("\t", 1) for line in lines]
    counts = {}
    for (total, path), (following, _) in zip(pairs, pairs[1:]):
        counts[path] = int(following) - int(total)
    return counts, pairs[-1]


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def make_tree(root):
    write(root + "/crlf.cpp", b"one\r\ntwo\r\nthree")
    write(root + "/zero.h", b"a\n\0b\nc\n")                       # a line starting with NUL ends it
    write(root + "/nul-inside.cpp", b"x" * 10 + b"\0" + b"y" * 289 + b"\n")  # counts 2
    write(root + "/ctrlz.cpp", b"1\n2\x1a3\n4\n")                   # 0x1A ends the file
    write(root + "/lone-cr.cpp", b"a\rb\rc\r")
    write(root + "/empty.cpp", b"")
    write(root + "/.hidden.cpp", b"h\n" * 7)
    write(root + "/.git/inner.h", b"i\n" * 3)
    write(root + "/lib.h/inside.CPP", b"d\n" * 4)                  # a directory with an admitted name
    write(root + "/\u00e9t\u00e9/caf\u00e9.cpp", b"\xc3\xa9\n" * 5)
    write(root + "/\u65e5\u672c/\u8a9e.H", b"\n" * 6)
    write(root + "/deep/a/b/c/d.cpp", b"x\n" * 2)
    write(root + "/notes.txt", b"not counted\n")
    write(root + "/main.Cpp", b"mixed case, not counted\n")
    os.makedirs(root + "/empty-dir")
    for i in range(40):
        write(root + "/many/f%02d.h" % i, b"l\n" * i)


with tempfile.TemporaryDirectory(prefix="mirrel-compare-") as root:
    make_tree(root)
    win_root = windows_path(root)

    # --reports: the same files with the same counts, and the same final line.
    code_l, out_l, err_l = run_linux("--type", "1", "--reports", root)
    code_w, out_w, err_w = run_windows("--type", "1", "--reports", win_root)
    check(code_l == 0 and code_w == 0, "both complete (%d, %d)" % (code_l, code_w))
    check(b"\r" not in out_w, "no CR added to the Windows output")
    counts_l, last_l = per_file_counts(out_l.decode())
    counts_w, last_w = per_file_counts(linux_form(out_w))
    check(counts_w == counts_l, "per-file counts agree:\n  linux %r\n  windows %r" % (counts_l, counts_w))
    check(last_w == last_l, "final line %r == %r" % (last_w, last_l))
    check(len(counts_l) == 52, "the tree's 52 admitted files are reported (%d)" % len(counts_l))
    check(err_l == b"" and err_w == b"", "no messages (%r, %r)" % (err_l, err_w))
    order = [line.split("\t", 1)[1] for line in linux_form(out_w).split("\n")[:-2]]
    print("Wine's listing order of the tree's top level:", [p for p in order if p.count("/") == root.count("/") + 1])

    # The total alone, for each way of naming the type, and --null.
    for type_name in ("1", "cpp", "5"):
        check(run_windows("--type", type_name, win_root)[1] == run_linux("--type", type_name, root)[1],
              "the total for --type %s" % type_name)
    code_w, out_w, _ = run_windows("-0", "-t", "1", win_root)
    check(out_w == run_linux("-0", "-t", "1", root)[1], "--null ends the total with NUL (%r)" % out_w)

    # One file as the root.
    one = root + "/crlf.cpp"
    check(linux_form(run_windows("-r", "-t", "1", windows_path(one))[1]) ==
          run_linux("-r", "-t", "1", one)[1].decode(), "a file as the root")

    # A directory named by its bare path counts its tree.
    code_w, out_w, err_w = run_windows("-t", "1", windows_path(root + "/lib.h"))
    check(code_w == 0 and out_w == b"4\n", "a directory root counts its tree (%d, %r)" % (code_w, out_w))

    # A root that cannot be listed: "Failed!", exit 1, nothing on standard output.
    code_l, out_l, err_l = run_linux("-t", "1", root + "/missing/")
    code_w, out_w, err_w = run_windows("-t", "1", windows_path(root + "/missing") + "\\")
    check(code_w == 1 and out_w == b"" and err_w.endswith(b"Failed!\n"),
          "an unlistable root fails (%d, %r, %r)" % (code_w, out_w, err_w))
    check(code_l == code_w, "same exit code for a failed job (%d, %d)" % (code_l, code_w))

    # In a build without the git options, each says so, exits 2 and counts nothing.
    without_git = (["--rev", "HEAD"], ["--gitignore"], ["--tracked"], ["--diff", "HEAD", "."])
    for arguments in without_git if GIT == "nogit" else ():
        code_w, out_w, err_w = run_windows("-t", "1", *arguments, win_root)
        check(code_w == 2 and out_w == b"" and b"not available in this build" in err_w,
              "%s: not available (%d, %r)" % (arguments, code_w, err_w))

    # Usage errors, help and version are the same bytes.
    for arguments in (["--type"], ["--type", "7", "x"], ["--type", "pyton", "x"], ["x", "y"],
                      ["--bogus"], ["--help"], ["--version"]):
        linux, windows = run_linux(*arguments), run_windows(*arguments)
        check(windows == linux, "%s: %r == %r" % (arguments, windows, linux))

if failures:
    print("%d checks failed" % len(failures))
    sys.exit(1)
print("mirrel-count.exe agrees with mirrel-count")
