#!/usr/bin/env python3
"""mirrel-count's git options checked against git itself on a fixture repository.
Usage: check-git.py MIRREL_COUNT rev|diff|filters|errors|renames|hostile|worktree"""

import glob
import os
import io
import json
import random
import resource
import subprocess
import sys
import tarfile
import tempfile

import fixture

TOOL = os.path.abspath(sys.argv[1])
EXT = ["--ext", ",".join(fixture.EXTENSIONS)]
check = fixture.check

# Read by a sanitizer build only.
LSAN = dict(os.environ, LSAN_OPTIONS="suppressions=" +
            os.path.join(os.path.dirname(os.path.abspath(__file__)), "lsan.supp"))


def run(*args, cwd=None):
    result = subprocess.run([TOOL, *args], capture_output=True, cwd=cwd, env=LSAN)
    return result.returncode, result.stdout, result.stderr


def admitted(path, extensions=fixture.EXTENSIONS):
    name = path.rsplit(b"/", 1)[-1]
    return name.rsplit(b".", 1)[-1].decode("latin-1") in extensions


def unescape(field):
    out, i = bytearray(), 0
    while i < len(field):
        if field[i:i + 1] == b"\\" and i + 1 < len(field):
            out += {b"t": b"\t", b"n": b"\n", b"r": b"\r", b"\\": b"\\"}[field[i + 1:i + 2]]
            i += 2
        else:
            out += field[i:i + 1]
            i += 1
    return bytes(out)


def counted(output, strip):
    """{path without `strip`: lines} from --format tsv, and whether it ended complete."""
    files, complete = {}, False
    for row in output.split(b"\n")[1:]:
        if not row:
            continue
        kind, lines, path, _ = row.split(b"\t")
        if kind == b"file":
            path = unescape(path)
            assert path.startswith(strip), (path, strip)
            files[path[len(strip):]] = int(lines)
        complete = kind == b"complete"
    return files, complete


def skipped(stderr):
    """{path: reason} from the --show-skipped lines."""
    result = {}
    for line in stderr.split(b"\n"):
        if line.startswith(b"mirrel-count: skipped ("):
            reason, path = line[len(b"mirrel-count: skipped ("):].split(b"): ", 1)
            result[path] = reason.decode()
    return result


def extract(repo, rev, tree):
    """`rev` as git archive writes it out, symbolic links left out."""
    data = fixture.git(repo, "archive", "--format=tar", rev)
    with tarfile.open(fileobj=io.BytesIO(data)) as tar:
        tar.extractall(tree)
    for top, dirs, names in os.walk(tree):
        for name in dirs + names:
            if os.path.islink(os.path.join(top, name)):
                os.unlink(os.path.join(top, name))


def archive_counts(repo, rev, where):
    """The plain walk's counts of `rev` extracted by git archive."""
    with tempfile.TemporaryDirectory() as tree:
        extract(repo, rev, tree)
        top = os.path.join(tree, where) if where else tree
        code, out, _ = run(*EXT, "--format", "tsv", top)
        files, complete = counted(out, os.fsencode(top) + b"/")
        return files if code == 0 and complete else None


def check_rev(root):
    repo = fixture.make_repo(root)
    for rev in ("v1", "HEAD~1", "HEAD", "main~2"):
        for where in ("", "src"):
            for jobs in ("1", "3"):
                what = f"--rev {rev} {where or '.'} -j {jobs}"
                code, out, err = run(*EXT, "-j", jobs, "--format", "tsv", "--show-skipped",
                                     "--rev", rev, os.path.join(repo, where))
                prefix = f"{rev}:{where + '/' if where else ''}".encode()
                files, complete = counted(out, prefix)
                check(code == 0 and complete, what + ": runs to the end")
                expected = archive_counts(repo, rev, where)
                check(files == expected, f"{what}: counts as the extracted tree "
                      f"(only here {sorted(set(files.items()) - set(expected.items()))}, "
                      f"only there {sorted(set(expected.items()) - set(files.items()))})")
                reasons = skipped(err)
                link = prefix + (b"link.c" if where else b"src/link.c")
                check(reasons.get(link) == "symbolic link, not followed",
                      what + ": the link is skipped")
                if not where:
                    check(reasons.get(b"srclink".join([prefix, b""])) ==
                          "symbolic link, not followed" and
                          reasons.get(prefix + b"ext/sub") == "submodule, not entered",
                          what + ": the folder link and the submodule are skipped")
    # A breakdown of a revision has the folders and names of the same tree written out.
    with tempfile.TemporaryDirectory() as tree:
        extract(repo, "HEAD", tree)
        for where in ("", "src", "src/main.c"):
            for breakdown in (["--by-dir"], ["--top", "5"]):
                expected = run(*EXT, *breakdown, os.path.join(tree, where))[1]
                got = run(*EXT, *breakdown, "--rev", "HEAD", os.path.join(repo, where))[1]
                check(got == expected and expected, f"--rev HEAD {breakdown} {where or '.'}: "
                      f"as the extracted tree ({got!r} vs {expected!r})")
    # A revision that names a tree names its files as git show takes them.
    code, out, _ = run(*EXT, "--format", "tsv", "--rev", "HEAD:src", repo)
    files, _ = counted(out, b"HEAD:src/")
    check(code == 0 and files.get(b"main.c") == 46, f"--rev HEAD:src names HEAD:src/main.c")
    # Every folder and top record of a revision names an object git finds.
    for rev in ("HEAD", "HEAD:src"):
        code, out, _ = run(*EXT, "--format", "tsv", "--by-dir", "--top", "3", "--rev", rev, repo)
        names = [row.split(b"\t")[2] for row in out.split(b"\n")[1:]
                 if row.startswith((b"dir\t", b"top\t"))]
        unknown = [name for name in names
                   if subprocess.run(["git", "-C", repo, "cat-file", "-e", name],
                                     capture_output=True).returncode != 0]
        check(code == 0 and names and not unknown,
              f"--rev {rev} --by-dir --top: git finds every name ({unknown!r})")
    # The working tree and the index are not looked at.
    os.unlink(os.path.join(repo, "src/main.c"))
    fixture.git(repo, "rm", "-q", "--cached", "src/crlf.c")
    code, out, _ = run(*EXT, "--format", "tsv", "--rev", "HEAD", repo)
    files, _ = counted(out, b"HEAD:")
    check(files.get(b"src/main.c") == 46 and b"src/crlf.c" in files,
          "--rev reads the commit, not the working tree or the index")
    check_rev_languages(root)


def check_rev_languages(root):
    """A revision's languages, and what it shows apart, as a plain count of its files written out
    by git archive: files at its top told by their names alone, vendored folders below the
    counted place, for revisions whose names hold '/' and ':'."""
    repo = os.path.join(root, "languages")
    os.makedirs(repo)
    fixture.git(repo, "init", "-q", "-b", "main")
    for path, text in (("Makefile", "all:\n\t# build\n\tcc main.c\n"),
                       ("Dockerfile", "FROM scratch\n# empty\n"),
                       ("CMakeLists.txt", "project(x)\n# top\n"),
                       (".gitmodules", '[submodule "x"]\n\tpath = x\n'),
                       ("main.c", "int main;\n// c\n"),
                       ("src/Makefile", "x:\n\ttrue\n"),
                       ("src/vendor/v.c", "int v;\n"),
                       ("third_party/lib/a.c", "int a;\n\n"),
                       ("vendor/b.py", "b = 1\n# b\n")):
        fixture.write(repo, path, text)
    fixture.git(repo, "add", "-A")
    fixture.git(repo, "commit", "-qm", "languages")
    fixture.git(repo, "branch", "topic/one")

    def languages(*args):
        code, out, _ = run("--format", "json", "--split", *args)
        assert code == 0, args
        return json.loads(out)["languages"]

    with tempfile.TemporaryDirectory() as tree:
        extract(repo, "HEAD", tree)
        for where in ("", "src"):
            for breakdown in ([], ["--by-dir"]):
                want = languages(*breakdown, os.path.join(tree, where))
                for rev in ("HEAD", "topic/one", "HEAD:" + where if where else "HEAD^{tree}"):
                    top = repo if rev.startswith("HEAD:") else os.path.join(repo, where)
                    got = languages(*breakdown, "--rev", rev, top)
                    check(got == want, f"--rev {rev} {breakdown} {where or '.'}: languages as "
                          f"the extracted tree ({got} vs {want})")
    check(any(l.get("language") == "Makefile" for l in languages("--rev", "HEAD", repo)) and
          any(l.get("class") == "vendored" for l in languages("--rev", "HEAD", repo)),
          "the fixture has a top-level Makefile and vendored files")


def numstat(repo, *args, extensions=fixture.EXTENSIONS):
    """{path: (added, removed)} from git diff --numstat -z, "-" for binary files."""
    def admitted(path):
        return globals()["admitted"](path, extensions)

    data = fixture.git(repo, "diff", "--numstat", "-z", *args).split(b"\0")
    result, i = {}, 0
    while i < len(data) and data[i]:
        added, removed, path = data[i].split(b"\t")
        if not path:  # a rename: the old and the new name follow
            old, path = data[i + 1], data[i + 2]
            i += 2
            if not admitted(path) and not admitted(old):
                i += 1
                continue
        elif not admitted(path):
            i += 1
            continue
        result[path] = (added, removed)
        i += 1
    return result


def diff_rows(out):
    rows = out.split(b"\n")
    check(rows[0] == b"status\tlines_a\tlines_b\tadded\tremoved\tpath\told_path", "tsv header")
    result = {}
    for row in rows[1:]:
        if not row:
            continue
        status, a, b, added, removed, path, old = row.split(b"\t")
        if status != b"total":
            result[unescape(path)] = (status, int(a), int(b), added, removed, unescape(old))
    return result


def rev_counts(repo, rev):
    _, out, _ = run(*EXT, "--format", "tsv", "--rev", rev, repo)
    return counted(out, rev.encode() + b":")[0]


def check_diff(root):
    repo = fixture.make_repo(root)
    for a, b in (("v1", "HEAD~1"), ("HEAD~1", "HEAD"), ("v1", "HEAD"), ("HEAD", "v1")):
        code, out, err = run(*EXT, "--format", "tsv", "--diff", a, b, repo)
        check(code == 0, f"--diff {a} {b} runs: {err}")
        rows = diff_rows(out)
        expected = numstat(repo, a, b)
        check({p: r[3:5] for p, r in rows.items()} == expected,
              f"--diff {a} {b}: added and removed as git counts them "
              f"({sorted(rows.items())} vs {sorted(expected.items())})")
        linesA, linesB = rev_counts(repo, a), rev_counts(repo, b)
        for path, (status, la, lb, _, _, old) in rows.items():
            check(la == linesA.get(old or path, 0) and lb == linesB.get(path, 0),
                  f"--diff {a} {b} {path}: lines on each side as --rev counts them")
        blob = rows.get(b"data/blob.c")
        check((blob is None) == ((a, b) == ("v1", "HEAD~1")) and (blob is None or blob[3:5] ==
              (b"-", b"-")), f"--diff {a} {b}: the binary file shown as such")
    rows = diff_rows(run(*EXT, "--format", "tsv", "--diff", "v1", "HEAD~1", repo)[1])
    check(rows.get(b"src/tools.h", (b"",))[0] == b"renamed" and rows[b"src/tools.h"][5] ==
          b"src/util.h" and rows.get(b"old/gone.c", (b"",))[0] == b"deleted",
          "a rename and a deletion are named so")

    # Two directories, in no repository: paired by path, exact moves found as renames.
    for a, b in (("v1", "HEAD~1"), ("HEAD~1", "HEAD")):
        dirA, dirB = os.path.join(root, a), os.path.join(root, b)
        extract(repo, a, dirA)
        extract(repo, b, dirB)
        code, out, err = run(*EXT, "--format", "tsv", "--diff", dirA, dirB)
        rows = diff_rows(out)
        expected = numstat(repo, "--no-renames", a, b)
        moved = {p: r for p, r in rows.items() if r[0] == b"renamed"}
        if (a, b) == ("HEAD~1", "HEAD"):
            check(moved.get(b"lib/kept.c", (b"",) * 6)[5] == b"src/deep/kept.c",
                  "two directories: a file moved unchanged is renamed")
            del expected[b"lib/kept.c"], expected[b"src/deep/kept.c"]
        got = {p: r[3:5] for p, r in rows.items() if p not in moved}
        check(code == 0 and got == expected, f"--diff of the directories of {a} and {b}: as "
              f"git counts ({sorted(got.items())} vs {sorted(expected.items())})")

    # Against the working tree: edited, deleted and new files.
    fixture.write(repo, "src/main.c", fixture.lines(50))
    os.unlink(os.path.join(repo, "src/crlf.c"))
    fixture.write(repo, "src/fresh.c", fixture.lines(4))
    expected = numstat(repo, "HEAD")
    expected[b"src/fresh.c"] = (b"4", b"0")
    for args, swap in ((("HEAD", repo), False), ((repo, "HEAD"), True)):
        code, out, err = run(*EXT, "--format", "tsv", "--diff", *args)
        rows = diff_rows(out)
        got = {p: (r[4], r[3]) if swap else r[3:5] for p, r in rows.items()}
        check(code == 0 and got == expected, f"--diff {args}: as git diff HEAD counts ({got})")
        status = rows.get(b"src/fresh.c", (b"",))[0]
        check(status == (b"deleted" if swap else b"added"), f"--diff {args}: a new file is {status}")
    # A working tree that git converts (CRLF to LF) is compared in the form git stores it, and
    # its lines counted as they stand.
    crlf = os.path.join(root, "crlf")
    fixture.git(root, "init", "-q", crlf)
    fixture.git(crlf, "config", "core.autocrlf", "true")
    fixture.write(crlf, "a.c", "a\nb\nc\n")
    fixture.git(crlf, "add", "-A")
    fixture.git(crlf, "commit", "-qm", "lf")
    fixture.write(crlf, "a.c", "a\r\nb\r\nc\r\nd\r\n")
    rows = diff_rows(run(*EXT, "--format", "tsv", "--diff", "HEAD", crlf)[1])
    check(rows.get(b"a.c", (b"",) * 5)[1:5] == (3, 4) + numstat(crlf, "HEAD")[b"a.c"],
          f"--diff HEAD of a converted file: as git diff --numstat HEAD ({rows})")
    code, out, _ = run(*EXT, "--diff", "HEAD", ".", cwd=os.path.join(repo, "src"))
    check(code == 0 and b"src/fresh.c" in out and b"big/big.c" not in out,
          "--diff HEAD . in a folder compares that folder")
    # --split: each side's lines by kind, as a count of that revision splits them.
    def split_counts(rev):
        out = run(*EXT, "--split", "--format", "tsv", "--rev", rev, repo)[1]
        result = {}
        for row in out.split(b"\n")[1:]:
            fields = row.split(b"\t")
            if fields[0] == b"file":
                result[unescape(fields[2])[len(rev) + 1:]] = fields[4:7]
        return result
    code, out, _ = run(*EXT, "--split", "--format", "tsv", "--diff", "v1", "HEAD~1", repo)
    rows = out.split(b"\n")
    check(rows[0].endswith(b"\tcode_a\tcomment_a\tblank_a\tcode_b\tcomment_b\tblank_b"),
          f"--split: the header ({rows[0]!r})")
    sideA, sideB = split_counts("v1"), split_counts("HEAD~1")
    for row in rows[1:-2]:
        fields = row.split(b"\t")
        path, old = unescape(fields[5]), unescape(fields[6])
        check(code == 0 and
              fields[7:10] == sideA.get(old or path, [b"0"] * 3) and
              fields[10:13] == sideB.get(path, [b"0"] * 3),
              f"--diff --split {path}: each side as --rev --split counts it ({fields})")
    code, out, _ = run(*EXT, "--format", "html", "--diff", "v1", "HEAD~1", repo)
    sums = [sum(int(v[i]) for v in numstat(repo, "v1", "HEAD~1").values()) for i in (0, 1)]
    check(code == 0 and out.startswith(b"<!DOCTYPE html>") and
          b"<code>src/util.h</code> &rarr; <code>src/tools.h</code>" in out and
          f'<td class="n added">{sums[0]}</td><td class="n removed">{sums[1]}</td>'.encode() in
          out.split(b"<tfoot>")[1], "--format html: the diff's page")
    code, out, _ = run(*EXT, "--format", "json", "--diff", "HEAD~1", "HEAD", repo)
    check(code == 0 and b'"binary":true' in out and b'"total":{"files":' in out, "json output")


def walk_files(repo, skipped_paths):
    """Every admitted file of the working tree, .git and the submodule left out, and the admitted
    files below a skipped folder."""
    result = set()
    for top, dirs, names in os.walk(os.fsencode(repo)):
        dirs[:] = [d for d in dirs if not os.path.islink(os.path.join(top, d))]
        for name in names:
            path = os.path.relpath(os.path.join(top, name), os.fsencode(repo))
            if admitted(path):
                result.add(path)
    return result


def check_filters(root):
    repo = fixture.make_repo(root)
    # A committed link to a file outside: git tracks the link, not what it points at.
    os.symlink("/etc/passwd", os.path.join(repo, "pw.c"))
    fixture.git(repo, "add", "pw.c")
    fixture.git(repo, "commit", "-qm", "link")
    code, tracked, _ = run(*EXT, "--tracked", repo)
    code, rev, _ = run(*EXT, "--rev", "HEAD", repo)
    check(tracked == rev, f"a clean checkout: --tracked counts as --rev HEAD ({tracked} {rev})")
    fixture.add_untracked(repo, root)
    links = {b"pw.c", b"src/link.c"}
    for option, git_args in (("--gitignore", ("--cached", "--others", "--exclude-standard")),
                             ("--tracked", ())):
        files = fixture.git(repo, "ls-files", "-z", *git_args).split(b"\0")
        expected = {f for f in files if f and admitted(f)}
        if option == "--tracked":
            expected -= links
        code, out, err = run(*EXT, "--format", "tsv", option, "--show-skipped", repo)
        got, complete = counted(out, os.fsencode(repo) + b"/")
        check(code == 0 and complete, option + " runs to the end")
        check(set(got) == expected, f"{option}: the files git lists "
              f"(only counted {sorted(set(got) - expected)}, only git {sorted(expected - set(got))})")
        reasons = skipped(err)
        names = {os.path.relpath(p, os.fsencode(repo)): r for p, r in reasons.items()}
        check(names.get(b".git") == "the repository's .git folder", option + ": .git skipped")
        check(names.get(b"ext/sub") == "submodule, not entered", option + ": submodule skipped")
        check(names.get(b"srclink") == "symbolic link, not followed", option + ": folder link")
        if option == "--tracked":
            check(all(names.get(link) == "symbolic link, not followed" for link in links),
                  option + ": tracked links to files are named, not followed")
        # Nothing disappears: every admitted file is counted or at or below a skipped entry.
        for path in walk_files(repo, names):
            parts = path.split(b"/")
            below = any(b"/".join(parts[:i]) in names for i in range(1, len(parts) + 1))
            check(path in got or below, f"{option}: {path} counted or skipped")
    # Without them, today's walk: everything but the .git folder's files is there.
    code, out, _ = run(*EXT, "--format", "tsv", repo)
    got, _ = counted(out, os.fsencode(repo) + b"/")
    check(b"build/out.c" in got and b".git/inside.c" in got, "the plain walk is unchanged")
    code, out, _ = run(*EXT, "--format", "tsv", "--gitignore", os.path.join(repo, "src"))
    got, _ = counted(out, os.fsencode(repo) + b"/src/")
    check(b"anchored.c" in got and b"local.c" not in got and b"deep/wanted.h" in got and
          b"deep/x.h" not in got, "--gitignore below the top of the work tree")


def check_errors(root):
    repo = fixture.make_repo(root)
    shallow = os.path.join(root, "shallow")
    subprocess.run(["git", "clone", "-q", "--depth", "1", "file://" + repo, shallow],
                   env=fixture.ENV, check=True, capture_output=True)
    plain = os.path.join(root, "plain")
    os.makedirs(plain)
    cases = [
        (["--rev", "nope", repo], 2, "unknown revision 'nope'"),
        (["--rev", "HEAD~9", repo], 2, "unknown revision 'HEAD~9'"),
        (["--rev", "HEAD~1", shallow], 2, "unknown revision 'HEAD~1'"),
        (["--rev", "HEAD", plain], 2, "is not in a git repository"),
        (["--rev", "HEAD", os.path.join(repo, "nowhere")], 2, "'nowhere' is not in revision"),
        (["--rev", "v1", os.path.join(repo, "lib")], 2, "'lib' is not in revision 'v1'"),
        (["--rev", "HEAD", os.path.join(repo, ".git")], 2, "inside the .git folder"),
        (["--rev", "HEAD:src/main.c", repo], 2, "has no tree"),
        (["--diff", "nope", "HEAD", repo], 2, "unknown revision 'nope'"),
        (["--diff", "HEAD", plain], 2, "is not in a git repository"),
        (["--gitignore", plain], 2, "is not in a git repository"),
        (["--tracked", os.path.join(repo, ".git")], 2, "inside the .git folder"),
        (["--show-skipped", repo], 2, "--show-skipped goes with"),
        (["--rev", "HEAD", "--gitignore", repo], 2, "are for directory walks"),
        (["--rev", "HEAD", "--diff", "HEAD", "HEAD", repo], 2, "cannot be combined"),
        (["--diff", "HEAD"], 2, "--diff takes two sides"),
        (["-r", "--diff", "HEAD~1", "HEAD", repo], 2, "not --reports or --null"),
    ]
    empty = os.path.join(root, "empty")
    fixture.git(root, "init", "-q", empty)
    bare = os.path.join(root, "bare.git")
    fixture.git(root, "clone", "-q", "--bare", repo, bare)
    cases += [
        (["--rev", "HEAD", empty], 2, "unknown revision 'HEAD': the repository has no commits yet"),
        (["--rev", "HEAD~1", shallow], 2, "the history is shallow and ends at commit "),
        (["--rev", "HEAD:src/main.c", repo], 2, "has no tree: it names a file"),
        (["--rev", "v1", "--rev", "HEAD", repo], 2, "--rev is given once"),
        (["--tracked", os.path.join(root, "nonexistent")], 2, "nonexistent' does not exist"),
        (["--rev", "HEAD", os.path.join(bare, "nosuch")], 2, "'nosuch' is not in revision 'HEAD'"),
        (["--diff", "HEAD~1", "HEAD", os.path.join(bare, "nosuch")], 2,
         "'nosuch' is not in revision 'HEAD~1' or in revision 'HEAD'"),
        (["--diff", "HEAD~1", "HEAD", os.path.join(repo, "nosuch")], 2,
         "'nosuch' is not in revision 'HEAD~1' or in revision 'HEAD'"),
        (["--diff", "HEAD", repo, os.path.join(repo, "nosuch")], 2,
         "'nosuch' is not in revision 'HEAD' or in the working tree"),
    ]
    for args, status, message in cases:
        code, out, err = run(*EXT, *args)
        first = err.split(b"\n")[0]
        check(code == status and message.encode() in first and not out,
              f"{args}: exit {code}, {first!r}")
        # The library's own words never reach the user.
        for words in (b"revspec", b"git_object_t", b"no match for id", b"object not found"):
            check(words not in err, f"{args}: {err!r} has no {words!r}")
    code, out, err = run("-r", *EXT, "--rev", "HEAD", shallow)
    check(code == 0 and b"Complete!" in out, "a shallow clone's own commit counts")
    # A current folder that was removed names no repository, at once.
    here, gone = os.getcwd(), os.path.join(root, "gone")
    os.makedirs(gone)
    os.chdir(gone)
    os.rmdir(gone)
    try:
        for args in (["--rev", "HEAD", "."], ["--diff", "HEAD~1", "HEAD"]):
            result = run_bounded(*EXT, *args)
            check(result is not None and result[0] == 2 and b"not in a git repository" in result[2],
                  f"{args} in a removed folder: {result}")
    finally:
        os.chdir(here)
    # In a bare repository a path is the path inside the revision.
    for where in ("src", "src/main.c"):
        expected = run(*EXT, "--rev", "HEAD", os.path.join(repo, where))[1]
        code, out, err = run(*EXT, "--rev", "HEAD", os.path.join(bare, where))
        check(code == 0 and out == expected, f"--rev HEAD {where} in a bare clone: {out!r} {err!r}")


def diff_against_git(repo, extensions, a, b, what):
    """--diff A B of `extensions` checked file by file and in total against git diff --numstat."""
    code, out, err = run("--ext", ",".join(extensions), "--format", "tsv", "--diff", a, b, repo)
    rows = diff_rows(out)
    expected = numstat(repo, a, b, extensions=extensions)
    got = {p: r[3:5] for p, r in rows.items()}
    check(code == 0 and got == expected, f"{what}: as git diff --numstat "
          f"(only here {sorted(set(got.items()) - set(expected.items()))}, "
          f"only git {sorted(set(expected.items()) - set(got.items()))})")
    total = [r for r in out.split(b"\n") if r.startswith(b"total\t")]
    sums = [sum(int(v[i]) for v in expected.values() if v[i] != b"-") for i in (0, 1)]
    check(len(total) == 1 and total[0].split(b"\t")[3:5] == [str(n).encode() for n in sums],
          f"{what}: the totals are git's {sums}")
    return rows


def check_renames(root):
    repo = os.path.join(root, "renames")
    os.makedirs(repo)
    fixture.git(repo, "init", "-q", "-b", "main")
    rnd = random.Random(0)

    def line(tag, i):
        return (f"{tag} {rnd.choice(['int', 'long', 'auto'])} v{i} = "
                f"f{rnd.randint(0, 999)}({rnd.randint(0, 99)});\n")

    # Pairs that keep 0 to all of 20 lines: git pairs from half of the bytes on, by its score.
    before, after = {}, {}
    for kept in range(21):
        old = [line("a", i) for i in range(20)]
        before[f"old{kept}.cpp"] = "".join(old)
        after[f"new{kept}.cpp"] = "".join(old[:kept] + [line("b", i) for i in range(20 - kept)])
    header = "".join(f"// Licensed under the terms of the licence, clause {i}.\n" for i in range(4))
    before["lic_a.cpp"] = header + "".join(line("c", i) for i in range(30))
    after["lic_b.cpp"] = header + "".join(line("d", i) for i in range(30))
    before["keep.cc"] = after["keep.cpp"] = "".join(line("k", i) for i in range(12))
    for path, text in before.items():
        fixture.write(repo, path, text)
    fixture.git(repo, "add", "-A")
    fixture.git(repo, "commit", "-qm", "before")
    for path in before:
        os.unlink(os.path.join(repo, path))
    for path, text in after.items():
        fixture.write(repo, path, text)
    fixture.git(repo, "add", "-A")
    fixture.git(repo, "commit", "-qm", "after")
    for a, b in (("HEAD~1", "HEAD"), ("HEAD", "HEAD~1")):
        diff_against_git(repo, ("cpp", "cc"), a, b, f"--diff {a} {b} of partly kept files")
    # A file that leaves the admitted ones is deleted, one that enters them added.
    rows = diff_rows(run("--ext", "cpp", "--format", "tsv", "--diff", "HEAD~1", "HEAD", repo)[1])
    check(rows.get(b"keep.cpp", (b"",))[0:3] == (b"added", 0, 12) and b"keep.cc" not in rows,
          f"--ext cpp: keep.cc => keep.cpp is an added file ({rows.get(b'keep.cpp')})")


def small_repo(root, name):
    """A repository of two commits: src/a.cpp and b.cpp change, data.bin (which no test counts)
    becomes data2.bin, as rename candidates. Its objects stay loose."""
    repo = os.path.join(root, name)
    os.makedirs(repo)
    fixture.git(repo, "init", "-q", "-b", "main")
    rnd = random.Random(1)
    for commit in range(2):
        fixture.write(repo, "src/a.cpp", "".join(
            f"int a{i} = {rnd.randint(0, 10**9)};\n" for i in range(200 + commit)))
        fixture.write(repo, "b.cpp", fixture.lines(3 + commit))
        if commit:
            os.unlink(os.path.join(repo, "data.bin"))
        fixture.write(repo, "data2.bin" if commit else "data.bin",
                      bytes(rnd.randint(0, 255) for _ in range(5000)))
        fixture.git(repo, "add", "-A")
        fixture.git(repo, "commit", "-qm", str(commit))
    return repo


def object_file(repo, spec):
    oid = fixture.git(repo, "rev-parse", spec).decode().strip()
    return os.path.join(repo, ".git", "objects", oid[:2], oid[2:])


def cut(path, count):
    os.chmod(path, 0o644)
    with open(path, "r+b") as f:
        f.truncate(os.path.getsize(path) - count)


def run_bounded(*args):
    """The command, or None when it did not end within a minute."""
    try:
        result = subprocess.run([TOOL, *args], capture_output=True, env=LSAN, timeout=60)
    except subprocess.TimeoutExpired:
        return None
    return result.returncode, result.stdout, result.stderr


def sanitized():
    """Whether the program is built with a sanitizer, which reserves more address space than a
    limit leaves."""
    for path in (TOOL, TOOL + "-git"):
        if os.path.exists(path):
            with open(path, "rb") as f:
                data = f.read()
            if b"__asan_init" in data or b"__tsan_init" in data:
                return True
    return False


def run_limited(address_space, *args):
    def limit():
        resource.setrlimit(resource.RLIMIT_AS, (address_space, address_space))
    result = subprocess.run([TOOL, *args], capture_output=True, preexec_fn=limit, timeout=120)
    return result.returncode, result.stdout, result.stderr


def check_hostile(root):
    # A damaged loose blob is that file's failure line; the rest is counted.
    for count in (2, 10, 53):
        repo = small_repo(root, f"cut{count}")
        cut(object_file(repo, "HEAD:src/a.cpp"), count)
        for args, strict_total in ((["--rev", "HEAD"], b"4"), (["--diff", "HEAD~1", "HEAD"], None)):
            for strict in ([], ["--strict"]):
                what = f"a blob cut by {count} bytes, {' '.join(args + strict)}"
                result = run_bounded("--ext", "cpp", *strict, *args, repo)
                check(result is not None, what + ": ends")
                if result is None:
                    continue
                code, out, err = result
                check(code == (3 if strict else 0) and
                      b"src/a.cpp: its object in the repository is damaged" in err,
                      f"{what}: exit {code}, {err!r}")
                if strict_total:
                    check(out.strip() == strict_total, f"{what}: b.cpp counted ({out!r})")
                else:
                    check(b"b.cpp" in out and b"a.cpp" not in out, f"{what}: the table ({out!r})")
    # A damaged tree is the job's failure.
    repo = small_repo(root, "tree")
    cut(object_file(repo, "HEAD:src"), 5)
    for args, where, status in ((["--rev", "HEAD"], "", 1), (["--diff", "HEAD~1", "HEAD"], "", 2),
                                (["--rev", "HEAD"], "src/a.cpp", 2)):
        result = run_bounded("--ext", "cpp", *args, os.path.join(repo, where))
        check(result is not None and result[0] == status and b"damaged" in result[2],
              f"a damaged tree, {args} {where}: {result}")

    # A damaged delta in a pack is that file's failure line; the rest is counted.
    repo = os.path.join(root, "packed")
    os.makedirs(repo)
    fixture.git(repo, "init", "-q")
    fixture.write(repo, "b.cpp", fixture.lines(7))
    for count in (400, 300):  # the newer a.cpp smaller, so that it is the delta
        fixture.write(repo, "a.cpp", fixture.lines(count, "int a{} = 1;"))
        fixture.git(repo, "add", "-A")
        fixture.git(repo, "commit", "-qm", f"{count} lines")
    fixture.git(repo, "gc", "-q", "--aggressive")
    index = glob.glob(os.path.join(repo, ".git/objects/pack/*.idx"))[0]
    blob = fixture.git(repo, "rev-parse", "HEAD:a.cpp").strip()
    entry = [line.split() for line in fixture.git(repo, "verify-pack", "-v", index).splitlines()
             if line.startswith(blob)][0]
    check(len(entry) > 5, f"HEAD:a.cpp is a delta ({entry})")
    pack = index[:-4] + ".pack"
    os.chmod(pack, 0o644)
    with open(pack, "r+b") as f:
        where = int(entry[4]) + int(entry[3]) // 2
        f.seek(where)
        byte = f.read(1)[0]
        f.seek(where)
        f.write(bytes([byte ^ 0x5a]))
    for strict in ([], ["--strict"]):
        result = run_bounded("--ext", "cpp", *strict, "--rev", "HEAD", repo)
        check(result is not None and result[0] == (3 if strict else 0) and
              result[1].strip() == b"7" and
              b"a.cpp: its object in the repository is damaged" in result[2],
              f"a damaged delta in a pack {strict}: {result}")

    # A missing object that no admitted file needs is not read; one that is, is its file's
    # failure.
    repo = small_repo(root, "missing")
    os.unlink(object_file(repo, "HEAD:data2.bin"))
    os.unlink(object_file(repo, "HEAD~1:data.bin"))
    code, out, err = run("--ext", "cpp", "--format", "tsv", "--diff", "HEAD~1", "HEAD", repo)
    check(code == 0 and b"src/a.cpp" in out and not err, f"a missing unneeded object: {err!r}")
    os.unlink(object_file(repo, "HEAD:b.cpp"))
    for args in (["--rev", "HEAD"], ["--diff", "HEAD~1", "HEAD"]):
        code, out, err = run("--ext", "cpp", "--strict", *args, repo)
        check(code == 3 and b"b.cpp: its object is missing from the repository" in err and
              (b"201" in out), f"a missing object, {args}: exit {code}, {err!r}, {out!r}")

    # A working-tree file whose path is too long for the walk is a failure line, as it is there.
    repo = small_repo(root, "long")
    deep = os.path.join(repo, *(["d" * 50] * 5))
    fixture.write(deep, "long.cpp", fixture.lines(5))
    for strict, status in (([], 0), (["--strict"], 3)):
        code, out, err = run("--ext", "cpp", *strict, "--diff", "HEAD", repo)
        check(code == status and b"long.cpp contains an incorrect path" in err and
              b"long.cpp" not in out, f"--diff HEAD with a long path {strict}: {code} {err!r}")

    # Two directories, each walked as a count walks it: links to files inside and outside the
    # tree read and named where they stand, a link to a file that would block a failure line.
    sides = {}
    for side, lines in (("A", 2), ("B", 3)):
        top = os.path.join(root, "dirs", side)
        fixture.write(top, "x.c", fixture.lines(lines))
        os.makedirs(os.path.join(top, "sub"))
        os.symlink("../x.c", os.path.join(top, "sub", "link.c"))
        os.symlink("/etc/passwd" if side == "A" else "/etc/hostname", os.path.join(top, "pw.c"))
        sides[side] = top
    os.symlink("/proc/kmsg", os.path.join(sides["A"], "kmsg.c"))
    result = run_bounded("--ext", "c", "--format", "tsv", "--diff", sides["A"], sides["B"])
    check(result is not None, "--diff DIR DIR with a link to /proc/kmsg ends")
    if result is not None:
        code, out, err = result
        rows = diff_rows(out)
        plain = {side: counted(run("--ext", "c", "--format", "tsv", top)[1],
                               os.fsencode(top) + b"/")[0] for side, top in sides.items()}
        expected = {path for path in set(plain["A"]) | set(plain["B"])
                    if path != b"kmsg.c" and plain["A"].get(path) != plain["B"].get(path)}
        check(code == 0 and set(rows) == expected and
              all(rows[p][1:3] == (plain["A"].get(p, 0), plain["B"].get(p, 0)) for p in rows),
              f"--diff DIR DIR: the files and lines of the plain walks ({rows} vs {plain})")
        check(b"kmsg.c" in err and b"kmsg.c" not in out, f"--diff DIR DIR: kmsg.c fails ({err!r})")

    # A blob larger than the memory the count may have: streamed while it is a loose object or
    # whole in its pack; "out of memory" for that file alone once it is made from a delta.
    if not sanitized():
        repo = os.path.join(root, "large")
        os.makedirs(repo)
        fixture.git(repo, "init", "-q")
        fixture.write(repo, "a.cpp", "int a;\n")
        fixture.write(repo, "large.cpp", b"x\n" * (96 << 20))
        fixture.git(repo, "add", "-A")
        fixture.git(repo, "commit", "-qm", "large")
        for packed, expected, message in ((False, b"100663297", b""),
                                          (True, b"100663297", b"")):
            if packed:
                fixture.git(repo, "gc", "-q")
            code, out, err = run_limited(100 << 20, "--ext", "cpp", "--rev", "HEAD", repo)
            check(code == 0 and out.strip() == expected and message in err,
                  f"a 192 MiB blob in 100 MiB, packed {packed}: {code} {out!r} {err!r}")
        # The newer version whole, the older a delta against it: that one needs both in memory.
        fixture.write(repo, "large.cpp", b"x\n" * (96 << 20) + b"y\n")
        fixture.git(repo, "commit", "-qam", "one more line")
        fixture.git(repo, "gc", "-q")
        kinds = fixture.git(repo, "verify-pack", "-v",
                            *glob.glob(os.path.join(repo, ".git/objects/pack/*.idx")))
        older = fixture.git(repo, "rev-parse", "HEAD~1:large.cpp").strip()
        check(any(line.startswith(older) and len(line.split()) > 5 for line in kinds.splitlines()),
              "the older large blob is a delta")
        code, out, err = run_limited(100 << 20, "--ext", "cpp", "--rev", "HEAD~1", repo)
        check(code == 0 and out.strip() == b"1" and b"HEAD~1:large.cpp: out of memory" in err,
              f"a 192 MiB blob made from a delta in 100 MiB: {code} {out!r} {err!r}")

    # A tree with two entries of one name: each counts once, its own lines, whatever the threads.
    repo = small_repo(root, "dup")
    five = fixture.git(repo, "hash-object", "-w", "--stdin", input=fixture.lines(5)).strip()
    three = fixture.git(repo, "hash-object", "-w", "--stdin", input=fixture.lines(3)).strip()
    entries = b"".join(b"100644 dup.cpp\0" + bytes.fromhex(oid.decode()) for oid in (five, three))
    tree = fixture.git(repo, "hash-object", "-w", "-t", "tree", "--literally", "--stdin",
                       input=entries).strip().decode()
    commit = fixture.git(repo, "commit-tree", tree, "-m", "dup").strip().decode()
    for jobs in ("1", "2", "8", "32"):
        for _ in range(3):
            code, out, err = run("--ext", "cpp", "-j", jobs, "--rev", commit, repo)
            check(code == 0 and out.strip() == b"8", f"duplicate entries, -j {jobs}: {out!r}")


def check_work_tree(root):
    """--diff HEAD against the working tree, file by file as git diff --numstat HEAD and git
    ls-files --others --exclude-standard see it, where a file's stamp and its index entry tell
    apart (or do not) what changed."""
    def base(repo):
        os.makedirs(repo)
        fixture.git(repo, "init", "-q", "-b", "main")
        for name in ("a.c", "b.c", "c.c", "d.c", "f.c", "g.c", "sub/h.c", "logs/keep.log"):
            fixture.write(repo, name, fixture.lines(5, name + " {}"))
        fixture.write(repo, ".gitignore", "build/\n*.o\nlogs/\n")
        fixture.git(repo, "add", "-A")
        fixture.git(repo, "add", "-f", "logs/keep.log")
        fixture.git(repo, "commit", "-qm", "base")

    def same_size_and_time(repo):
        path = os.path.join(repo, "a.c")
        before = os.stat(path)
        fixture.write(repo, "a.c", fixture.lines(5, "a.c {}").replace("a.c 4", "a.c 9"))
        os.utime(path, ns=(before.st_atime_ns, before.st_mtime_ns))

    def untracked(repo):
        fixture.write(repo, "build/x.c", fixture.lines(2))
        fixture.write(repo, "new/y.c", fixture.lines(3, "y {}"))
        fixture.write(repo, "new/z.o", fixture.lines(4))
        fixture.write(repo, "logs/new.log", fixture.lines(6))
        fixture.git(root, "init", "-q", os.path.join(repo, "other"))
        fixture.write(repo, "other/w.c", fixture.lines(7))

    def retyped(repo):
        os.unlink(os.path.join(repo, "d.c"))
        fixture.write(repo, "d.c/e.c", fixture.lines(8, "e {}"))
        os.unlink(os.path.join(repo, "f.c"))
        os.symlink("g.c", os.path.join(repo, "f.c"))

    cases = (
        ("a file written again with the same bytes",
         lambda repo: fixture.write(repo, "a.c", fixture.lines(5, "a.c {}"))),
        ("a change staged, then undone in the working tree",
         lambda repo: (fixture.write(repo, "a.c", fixture.lines(7)), fixture.git(repo, "add", "a.c"),
                       fixture.write(repo, "a.c", fixture.lines(5, "a.c {}")))),
        ("a change staged and kept",
         lambda repo: (fixture.write(repo, "b.c", fixture.lines(9, "b.c {}")),
                       fixture.git(repo, "add", "b.c"))),
        ("a file taken out of the index, kept in the working tree",
         lambda repo: fixture.git(repo, "rm", "-q", "--cached", "c.c")),
        ("a file of the same size and time with other bytes", same_size_and_time),
        ("new files, in ignored folders, under patterns, in another repository", untracked),
        ("a tracked file below an ignored folder, edited",
         lambda repo: fixture.write(repo, "logs/keep.log", fixture.lines(2))),
        ("a file turned into a folder and one into a link", retyped),
    )
    for number, (what, change) in enumerate(cases):
        repo = os.path.join(root, f"work{number}")
        base(repo)
        change(repo)
        expected = numstat(repo, "--no-renames", "HEAD")
        for path, (added, removed) in list(expected.items()):
            if os.path.islink(os.path.join(os.fsencode(repo), path)):
                expected[path] = (b"0", removed)  # a link is no file: the file is deleted
        for path in fixture.git(repo, "ls-files", "-z", "--others", "--exclude-standard").split(b"\0"):
            if path and admitted(path) and path not in expected:
                with open(os.path.join(os.fsencode(repo), path), "rb") as f:
                    expected[path] = (str(f.read().count(b"\n")).encode(), b"0")
        code, out, err = run(*EXT, "--format", "tsv", "--diff", "HEAD", repo)
        got = {p: r[3:5] for p, r in diff_rows(out).items()}
        check(code == 0 and got == expected,
              f"--diff HEAD, {what}: as git sees it ({sorted(got.items())} vs "
              f"{sorted(expected.items())}) {err!r}")
    # PATH below the top: only what lies below it.
    repo = os.path.join(root, "work-below")
    base(repo)
    fixture.write(repo, "sub/h.c", fixture.lines(3))
    fixture.write(repo, "sub/new.c", fixture.lines(2, "n {}"))
    fixture.write(repo, "a.c", fixture.lines(1))
    got = {p: r[3:5] for p, r in diff_rows(run(*EXT, "--format", "tsv", "--diff", "HEAD",
                                                os.path.join(repo, "sub"))[1]).items()}
    check(got == {b"sub/h.c": numstat(repo, "HEAD")[b"sub/h.c"], b"sub/new.c": (b"2", b"0")},
          f"--diff HEAD sub: only the files below sub ({got})")


def main():
    with tempfile.TemporaryDirectory() as root:
        {"rev": check_rev, "diff": check_diff, "filters": check_filters,
         "errors": check_errors, "renames": check_renames, "hostile": check_hostile,
         "worktree": check_work_tree}[sys.argv[2]](root)
    return fixture.summary()


if __name__ == "__main__":
    sys.exit(main())
