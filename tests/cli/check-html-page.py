#!/usr/bin/env python3
"""The page of --format html in a real headless Chromium, driven over WebDriver (plain HTTP to
chromedriver, so no client library is needed): it loads with no console error and no network
request, its table sorts on a click, its treemap's cells add up to the whole, a file whose name
is markup shows that name as text, a file that could not be read is marked as such, and a
right-to-left override in a name shows as its code without turning the text around; with --split
the folder table has code, comment and blank columns that sort.

Usage: check-html-page.py MIRREL_COUNT. Exits 77 (skipped) when chromium or chromedriver is missing.
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import browser as webdriver  # noqa: E402

HOSTILE = "<img src=x onerror=alert(1)>.h"
REVERSED = "rtl\u202egnp.cpp"  # would show as "rtlppc.png" if the override worked
UNREADABLE = "src/gone.cpp"  # a link to nothing
FILES = {  # path: lines
    "main.cpp": 3, "src/a.cpp": 100, "src/c.java": 40, "src/net/d.cpp": 300, "src/net/b.h": 5,
    "doc/x.cs": 7, "doc/y.asm": 7, "zzz/w.vb": 1, HOSTILE: 2, "doc/" + REVERSED: 2,
}
TOTAL = sum(FILES.values())


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def rows(browser):
    return browser.run("return Array.from(document.querySelectorAll('#tree tbody tr'))"
                       ".map(r => [r.dataset.parent, r.className, r.dataset.name,"
                       " Number(r.dataset.lines), Number(r.dataset.files)]);")


def check_order(table, key, ascending):
    """Each folder's rows: its folders first, then its files, each by `key`, ties by name."""
    siblings = {}
    for parent, kind, name, lines, files in table:
        siblings.setdefault(parent, []).append((kind, name, lines, files))
    for parent, shown in siblings.items():
        def order(row):
            kind, name, lines, files = row
            value = {"name": name, "lines": lines, "files": files}[key]
            return value if ascending or key == "name" else -value
        expected = sorted(shown, key=lambda row: row[1])  # ties by name
        expected = sorted(expected, key=order, reverse=key == "name" and not ascending)
        expected = sorted(expected, key=lambda row: row[0] != "dir")
        if shown != expected:
            fail("rows below %s not by %s, %s: %s" %
                 (parent, key, "ascending" if ascending else "descending", shown))


LANGUAGE_FILES = {"big.py": 1500, "lib/a.rs": 600, "lib/b.rs": 300, "x.c": 5}


def check_language_page(browser, work):
    """A count by language: the table of languages with the split and thousands grouped, the
    treemap coloured by language as its legend says, the largest folder named on it."""
    tree = os.path.join(work, "languages")
    for path, lines in LANGUAGE_FILES.items():
        full = os.path.join(tree, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as f:
            f.write("x\n" * lines)
    page = os.path.join(work, "languages.html")
    with open(page, "wb") as out:
        subprocess.run([sys.argv[1], "--format", "html", tree], stdout=out, check=True)
    browser.log("browser")
    browser.open("file://" + page)
    errors = [e for e in browser.log("browser") if e["level"] == "SEVERE"]
    if errors:
        fail("console errors on the language page: %s" % errors)
    shown = browser.run(
        "var swatches = {};"
        "document.querySelectorAll('#legend .key').forEach(k => swatches[k.innerText.trim()] ="
        " getComputedStyle(k.querySelector('.swatch')).backgroundColor);"
        "var cells = {};"
        "document.querySelectorAll('#treemap rect.leaf').forEach(r => cells["
        "r.querySelector('title').textContent.split(':')[0]] = getComputedStyle(r).fill);"
        "return {rows: Array.from(document.querySelectorAll('#languages tbody tr'))"
        ".map(r => Array.from(r.cells).map(c => c.innerText)), swatches: swatches, cells: cells,"
        " folders: Array.from(document.querySelectorAll('#treemap text.dir'))"
        ".map(t => t.textContent), summary: document.getElementById('summary').innerText};")
    if shown["rows"] != [["Python", "1", "1,500", "1,500", "0", "0"],
                         ["Rust", "2", "900", "900", "0", "0"],
                         ["C", "1", "5", "5", "0", "0"],
                         ["total", "4", "2,405", "2,405", "0", "0"]]:
        fail("the table of languages: %s" % shown["rows"])
    if not shown["summary"].startswith("4 files, 2,405 lines."):
        fail("the summary's numbers are not grouped: %s" % shown["summary"])
    languages = {"big.py": "Python", "lib/a.rs": "Rust", "lib/b.rs": "Rust", "x.c": "C"}
    for path, language in languages.items():
        if shown["cells"].get(path) != shown["swatches"].get(language):
            fail("%s is not coloured as %s in the legend: %s" % (path, language, shown))
    if len(set(shown["swatches"].values())) != len(shown["swatches"]):
        fail("two languages share a colour: %s" % shown["swatches"])
    if shown["folders"] != ["lib/"]:
        fail("the folders named on the treemap: %s" % shown["folders"])


SPLIT_FILES = {"a/one.py": "# c\n# d\nx = 1\n\n", "b/two.py": "x = 1\n" * 6,
               "b/three.c": "/* c */\n"}


def check_split_page(browser, work):
    """--split --by-dir: the folder table has each row's code, comment and blank lines, and sorts
    by them on a click."""
    tree = os.path.join(work, "split")
    for path, text in SPLIT_FILES.items():
        full = os.path.join(tree, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as f:
            f.write(text)
    page = os.path.join(work, "split.html")
    with open(page, "wb") as out:
        subprocess.run([sys.argv[1], "--split", "--by-dir", "--format", "html", tree], stdout=out,
                       check=True)
    browser.log("browser")
    browser.open("file://" + page)
    errors = [e for e in browser.log("browser") if e["level"] == "SEVERE"]
    if errors:
        fail("console errors on the split page: %s" % errors)
    table = ("return Array.from(document.querySelectorAll('#tree tbody tr'))"
             ".filter(r => r.dataset.parent === '0').map(r => Array.from(r.cells)"
             ".slice(0, 6).map(c => c.innerText.trim()));")
    heads = browser.run("return Array.from(document.querySelectorAll('#tree thead th'))"
                        ".map(h => h.innerText.trim());")
    if heads[:6] != ["Name", "Lines", "Files", "Code", "Comment", "Blank"]:
        fail("the folder table's heads: %s" % heads)
    if browser.run(table) != [["b/", "7", "2", "6", "1", "0"], ["a/", "4", "1", "1", "2", "1"]]:
        fail("the folders by lines with their split: %s" % browser.run(table))
    browser.click("th[data-key=comment]")
    if [row[0] for row in browser.run(table)] != ["a/", "b/"]:
        fail("the folders by comment lines: %s" % browser.run(table))


def main():
    with webdriver.session("mirrel-page-") as (browser, work):
        tree = os.path.join(work, "tree")
        for path, lines in FILES.items():
            full = os.path.join(tree, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w") as f:
                f.write("x\n" * lines)
        os.symlink("missing", os.path.join(tree, UNREADABLE))
        page = os.path.join(work, "page.html")
        with open(page, "wb") as out:
            subprocess.run([sys.argv[1], "--type", "all", "--format", "html", tree],
                           stdout=out, check=True)
        url = "file://" + page
        browser.log("browser"), browser.log("performance")  # the start page's, dropped
        browser.open(url)

        errors = [e for e in browser.log("browser") if e["level"] == "SEVERE"]
        if errors:
            fail("console errors: %s" % errors)
        requests = browser.requests(url)
        if [r for r in requests if r != url]:
            fail("the page asked the network for %s" % requests)

        hostile = browser.run(
            "return {images: document.images.length, alerts: window.__alerted === true,"
            " texts: Array.from(document.querySelectorAll('#tree td:first-child'))"
            ".map(td => td.textContent)};")
        if hostile["images"] != 0 or HOSTILE not in hostile["texts"]:
            fail("the name %r did not stay text: %s" % (HOSTILE, hostile))

        marks = browser.run(
            "var row = document.querySelector('#tree tr.unreadable');"
            "return {rows: document.querySelectorAll('#tree tr.unreadable').length,"
            " name: row && row.dataset.name, text: row && row.cells[0].innerText,"
            " tip: row && row.cells[0].title,"
            " summary: document.getElementById('summary').innerText};")
        if (marks["rows"] != 1 or marks["name"] != "gone.cpp"
                or "could not be read" not in marks["text"]
                or "was not found" not in marks["tip"]
                or "1 file could not be read" not in marks["summary"]):
            fail("the unreadable file is not marked: %s" % marks)
        shown = browser.run(
            "var cell = Array.from(document.querySelectorAll('#tree td:first-child'))"
            ".find(td => td.textContent.startsWith('rtl'));"
            "return {text: cell && cell.textContent, body: document.body.innerText,"
            " bidi: cell && getComputedStyle(cell).unicodeBidi};")
        if (shown["text"] != "rtl[U+202E]gnp.cpp" or "\u202e" in shown["body"]
                or shown["bidi"] != "isolate"):
            fail("the override in %r reaches the page: %s" % (REVERSED, shown))

        check_order(rows(browser), "lines", False)
        # A tree read downwards: each row's folder is the row above or one of its folders.
        path = ["0"]
        ids = browser.run("return Array.from(document.querySelectorAll('#tree tbody tr'))"
                          ".map(r => [r.dataset.id, r.dataset.parent]);")
        for row_id, parent in ids:
            if parent not in path:
                fail("row %s is not below its folder %s" % (row_id, parent))
            del path[path.index(parent) + 1:]
            path.append(row_id)
        for selector, key, ascending in [("th[data-key=name]", "name", True),
                                         ("th[data-key=name]", "name", False),
                                         ("th[data-key=files]", "files", False),
                                         ("th[data-key=lines]", "lines", False)]:
            browser.click(selector)
            check_order(rows(browser), key, ascending)
        if len(rows(browser)) != 15:  # 11 files and 4 folders
            fail("rows lost in sorting: %d" % len(rows(browser)))

        cells = browser.run(
            "var svg = document.getElementById('treemap');"
            "var box = svg.viewBox.baseVal;"
            "return {width: box.width, height: box.height, cells: Array.from("
            "svg.querySelectorAll('rect.leaf')).map(r => [r.x.baseVal.value, r.y.baseVal.value,"
            " r.width.baseVal.value, r.height.baseVal.value, Number(r.dataset.lines)])};")
        area = sum(w * h for _, _, w, h, _ in cells["cells"])
        whole = cells["width"] * cells["height"]
        if abs(area - whole) > whole * 1e-3:
            fail("the treemap's cells cover %f of %f" % (area, whole))
        if sum(lines for *_, lines in cells["cells"]) != TOTAL:
            fail("the treemap's cells hold %d lines, not %d" %
                 (sum(lines for *_, lines in cells["cells"]), TOTAL))
        for x, y, w, h, _ in cells["cells"]:
            if x < -0.01 or y < -0.01 or x + w > cells["width"] + 0.01 or y + h > cells["height"] + 0.01:
                fail("a cell outside the map: %s" % [x, y, w, h])

        # With --sort name the page opens in that order.
        by_name = os.path.join(work, "by-name.html")
        with open(by_name, "wb") as out:
            subprocess.run([sys.argv[1], "--type", "all", "--sort", "name", "--format", "html",
                            tree], stdout=out, check=True)
        browser.open("file://" + by_name)
        check_order(rows(browser), "name", True)

        check_language_page(browser, work)
        check_split_page(browser, work)
    print("ok")


main()
