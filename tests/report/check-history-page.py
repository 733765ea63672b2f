#!/usr/bin/env python3
"""The history page in a real headless Chromium: it loads with no console error and no network
request; the top of the chart's stack at each commit stands at that commit's lines on the lines
axis, the last at the last commit's totals; the bands are coloured as the legend says; the mouse
over a commit marks it and its tip tells the commit and its totals; what the repository wrote
(markup, quotes, a right-to-left override) stays text; no commit and one commit draw sensibly.

Usage: check-history-page.py HISTORY_PAGE_SAMPLE. Exits 77 (skipped) without chromium and
chromedriver.
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import browser as webdriver  # noqa: E402


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def load(browser, work, name):
    page = os.path.join(work, name + ".html")
    with open(page, "wb") as out:
        subprocess.run([sys.argv[1], name], stdout=out, check=True)
    url = "file://" + page
    browser.log("browser"), browser.log("performance")  # what came before, dropped
    browser.open(url)
    errors = [e for e in browser.log("browser") if e["level"] == "SEVERE"]
    if errors:
        fail("console errors on the %s page: %s" % (name, errors))
    asked = [r for r in browser.requests(url) if r != url]
    if asked:
        fail("the %s page asked the network for %s" % (name, asked))


# The chart as drawn: each band's outline, the grid's lines and the hover targets, with the
# table's rows.
READ_CHART = """
var svg = document.getElementById('chart');
var points = s => s.trim().replace(/^M/, '').split(' L').map(p => p.replace(' Z', '')
    .split(',').map(Number));
return {
  bands: Array.from(svg.querySelectorAll('path.band')).map(p => ({
    name: p.querySelector('title').textContent, fill: getComputedStyle(p).fill,
    outline: points(p.getAttribute('d'))})),
  grid: Array.from(svg.querySelectorAll('line.grid')).map(l => [Number(l.dataset.lines),
    l.y1.baseVal.value]),
  targets: Array.from(svg.querySelectorAll('rect.point')).map(r => ({
    lines: Number(r.dataset.lines), x: r.x.baseVal.value, width: r.width.baseVal.value,
    tip: r.querySelector('title').textContent})),
  legend: Array.from(document.querySelectorAll('#legend .key')).map(k => [k.innerText.trim(),
    getComputedStyle(k.querySelector('.swatch')).backgroundColor]),
  rows: Array.from(document.querySelectorAll('#points tbody tr')).map(r =>
    Array.from(r.cells).map(c => c.innerText.trim())),
  heads: Array.from(document.querySelectorAll('#points thead th')).map(h => h.innerText.trim()),
  summary: document.getElementById('summary').innerText};
"""


def check_growing(browser, work):
    load(browser, work, "growing")
    chart = browser.run(READ_CHART)
    n = len(chart["rows"])
    if n != 30 or len(chart["targets"]) != n:
        fail("30 commits, %d rows and %d hover targets" % (n, len(chart["targets"])))
    if [name for name, _ in chart["legend"]] != ["C++", "Rust", "Python"]:
        fail("the legend, largest first: %s" % chart["legend"])
    if [(b["name"], b["fill"]) for b in chart["bands"]] != [tuple(k) for k in chart["legend"]]:
        fail("the bands are not coloured as the legend says: %s %s" %
             ([(b["name"], b["fill"]) for b in chart["bands"]], chart["legend"]))
    # Lines at a height, by the grid's lines.
    (low, y_low), (high, y_high) = chart["grid"][0], chart["grid"][-1]
    lines_at = lambda y: low + (y - y_low) / (y_high - y_low) * (high - low)
    lines_col = chart["heads"].index("Lines")
    top = chart["bands"][-1]["outline"]
    for i, row in enumerate(chart["rows"]):
        lines = int(row[lines_col].replace(",", ""))
        if chart["targets"][i]["lines"] != lines:
            fail("commit %d: the hover target holds %d lines, the table %d" %
                 (i, chart["targets"][i]["lines"], lines))
        if abs(lines_at(top[i][1]) - lines) > 1:
            fail("commit %d: the stack's top is at %.1f lines, not %d" %
                 (i, lines_at(top[i][1]), lines))
        # Each band's height at the commit is its column in the table.
        for band in chart["bands"]:
            outline = band["outline"]
            height = lines_at(outline[i][1]) - lines_at(outline[2 * n - 1 - i][1])
            cell = int(row[chart["heads"].index(band["name"])].replace(",", ""))
            if abs(height - cell) > 1:
                fail("commit %d: %s is %.1f lines high, not %d" % (i, band["name"], height, cell))
    if not chart["summary"].endswith("The last: 3 files, 2,085 lines."):
        fail("the summary: %s" % chart["summary"])
    last = chart["targets"][-1]
    if "3 files, 2,085 lines" not in last["tip"] or "Commit 29" not in last["tip"]:
        fail("the last commit's tip: %r" % last["tip"])
    # The targets tile the plot from left to right.
    for a, b in zip(chart["targets"], chart["targets"][1:]):
        if abs(a["x"] + a["width"] - b["x"]) > 0.02:
            fail("hover targets leave a gap: %s %s" % (a, b))
    browser.hover("rect.point[data-index='29']")
    marked = browser.run("return Array.from(document.querySelectorAll('rect.point'))"
                         ".filter(r => getComputedStyle(r).fillOpacity > 0)"
                         ".map(r => r.dataset.index);")
    if marked != ["29"]:
        fail("the mouse over the last commit marks %s" % marked)


def check_hostile(browser, work):
    load(browser, work, "hostile")
    shown = browser.run(
        "return {images: document.images.length, scripts: document.scripts.length,"
        " bold: document.querySelectorAll('b').length, title: document.title,"
        " heading: document.querySelector('h1').textContent,"
        " summaries: Array.from(document.querySelectorAll('td.summary')).map(c => c.textContent),"
        " heads: Array.from(document.querySelectorAll('#points th')).map(h => h.textContent),"
        " note: document.getElementById('note').textContent, body: document.body.innerText,"
        " tip: document.querySelector('rect.point[data-index=\"2\"] title').textContent};")
    title = "/r/<img src=x onerror=alert(1)> & \"q\" 's'"
    if shown["images"] or shown["scripts"] or shown["bold"]:
        fail("markup from the repository became elements: %s" % shown)
    if shown["title"] != "Lines over time of " + title or not shown["heading"].endswith(title):
        fail("the title: %r, %r" % (shown["title"], shown["heading"]))
    summary = "<script>alert(\"x\")</script> & [U+202E]txt.exe\ufffd"
    if shown["summaries"][2] != summary or summary not in shown["tip"].split("\n"):
        fail("the summary did not stay text: %r %r" % (shown["summaries"], shown["tip"]))
    if "<b>Folder</b>" not in shown["heads"] or "\u202e" in shown["body"]:
        fail("a folder's name or the override: %s" % shown)
    if shown["note"] != "Shallow <history>: from 2024-01-01":
        fail("the note: %r" % shown["note"])
    if "not complete: tree <abc> is missing" not in shown["summaries"][1]:
        fail("the commit that was not read whole: %r" % shown["summaries"][1])


def check_small(browser, work):
    load(browser, work, "empty")
    shown = browser.run("return {svg: document.querySelectorAll('svg').length,"
                        " summary: document.getElementById('summary').innerText};")
    if shown != {"svg": 0, "summary": "No commits."}:
        fail("the page of no commit: %s" % shown)
    load(browser, work, "one")
    chart = browser.run(READ_CHART)
    plot = browser.run("var l = document.querySelector('line.grid');"
                       "return [l.x1.baseVal.value, l.x2.baseVal.value];")
    if len(chart["bands"]) != 1 or len(chart["targets"]) != 1 or len(chart["rows"]) != 1:
        fail("one commit: %s" % chart)
    xs = [x for x, _ in chart["bands"][0]["outline"]]
    if abs(min(xs) - plot[0]) > 0.01 or abs(max(xs) - plot[1]) > 0.01:
        fail("one commit's band does not span the plot: %s %s" % (xs, plot))
    (low, y_low), (high, y_high) = chart["grid"][0], chart["grid"][-1]
    y = chart["bands"][0]["outline"][0][1]
    if abs(low + (y - y_low) / (y_high - y_low) * (high - low) - 12) > 0.1:
        fail("one commit's band is not 12 lines high")


def main():
    with webdriver.session("mirrel-history-page-") as (browser, work):
        check_growing(browser, work)
        check_hostile(browser, work)
        check_small(browser, work)
    print("ok")


main()
