#!/usr/bin/env bash
# --format output read back by other programs: jq for JSON, Python's csv module for CSV, a plain
# unescaping loop for TSV. On a tree the size of a small project the per-file counts add up to the
# total; on a tree of hostile names every format gives back exactly the paths that --reports --null
# names.
#   check-formats.sh MIRREL_COUNT
set -euo pipefail
tool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# A project of 160 counted files over nested directories, of 0 to 300 lines, some with CR LF or
# without a last line end, beside files of other types that are passed over.
real="$work/project"
expected_total=0
for d in 0 1 2 3 4 5 6 7; do
  dir="$real/module$d/src/detail$((d % 3))"
  mkdir -p "$dir"
  for f in $(seq 0 19); do
    case $((f % 4)) in 0) ext=cpp ;; 1) ext=h ;; 2) ext=H ;; 3) ext=CPP ;; esac
    lines=$(((d * 37 + f * 53) % 301))
    end=$'\n'
    ((f % 5 == 0)) && end=$'\r\n'
    for ((i = 0; i < lines; i++)); do printf 'int v%d = %d;%s' "$i" "$i" "$end"; done >"$dir/f$f.$ext"
    ((f % 7 == 0)) && printf 'no line end' >>"$dir/f$f.$ext" && lines=$((lines + 1))
    expected_total=$((expected_total + lines))
    printf 'not counted\n' >"$dir/f$f.txt"
  done
done

# That tree: the document is one JSON value, its counts add up, and it agrees with the plain modes.
"$tool" --type cpp --format json "$real" >"$work/real.json"
jq -e --argjson total "$expected_total" \
  '.complete and (.files | length) == 160 and ([.files[].lines] | add) == .total and .total == $total' \
  "$work/real.json" >/dev/null || fail "the per-file counts of $real do not add up to the total"
[[ $(jq .total "$work/real.json") == $("$tool" --type cpp "$real") ]] || fail "json total differs from the plain total"
# With --split, the same files and total, each file's kinds adding up to its lines and the files'
# kinds to the document's.
"$tool" --type cpp --split --format json "$real" >"$work/split.json"
jq -e --argjson total "$expected_total" '.complete and .total == $total and (.files | length) == 160 and
  all(.files[]; .code + .comment + .blank == .lines) and ([.files[].code] | add) == .code and
  ([.files[].comment] | add) == .comment and ([.files[].blank] | add) == .blank' \
  "$work/split.json" >/dev/null || fail "the --split figures of $real do not add up"
"$tool" --type cpp --reports "$real" | head -n -1 | cut -f2- >"$work/reported"
jq -r '.files[].path' "$work/real.json" | cmp -s - "$work/reported" || fail "json files differ from --reports"

# Hostile names: quotes, commas, TAB, CR, LF, backslash, bytes that are not UTF-8, a leading dash.
tree="$work/tree"
mkdir -p "$tree/sub"
for name in 'plain.c' 'a,b.c' 'q"uote.c' $'tab\there.c' $'cr\rlf\nboth.c' $'only\rcr.c' 'back\slash\t.c' \
            $'latin1 \xe9t\xe9.c' $'esc \x1b[2J.c' '-dash.c' ' space .c' 'sub/"inner",x.c'; do
  printf 'x\ny\n' >"$tree/$name"
done
ln -s missing "$tree/gone.c"

"$tool" --ext c --reports --null "$tree" 2>/dev/null | python3 -c '
import sys
records = sys.stdin.buffer.read().split(b"\0")[:-2]      # the last record is the total
sys.stdout.buffer.write(b"".join(r.split(b"\t", 1)[1] + b"\0" for r in records))' >"$work/expected"

"$tool" --ext c --format json "$tree" 2>/dev/null >"$work/odd.json"
jq -e '.complete and ([.files[].lines] | add) == .total and
       ([.files[] | select(.error)] | length) == 1' "$work/odd.json" >/dev/null || fail "json of odd names"

"$tool" --ext c --format csv "$tree" 2>/dev/null >"$work/odd.csv"
"$tool" --ext c --format tsv "$tree" 2>/dev/null >"$work/odd.tsv"
"$tool" --ext c --split --format csv "$tree" 2>/dev/null >"$work/odd-split.csv"
python3 - "$work" <<'PY' || fail "a format did not give back the exact paths"
import base64, csv, io, json, sys
work = sys.argv[1]
expected = open(f"{work}/expected", "rb").read().split(b"\0")[:-1]
raw = lambda text: text.encode("utf-8", "surrogateescape")

doc = json.load(open(f"{work}/odd.json", encoding="utf-8"))
from_json = [base64.b64decode(f["path_base64"]) if "path_base64" in f else raw(f["path"])
             for f in doc["files"]]

rows = list(csv.reader(io.open(f"{work}/odd.csv", encoding="utf-8", errors="surrogateescape", newline="")))
assert rows[0] == ["kind", "lines", "path", "message"] and rows[-1][0] == "complete", rows
from_csv = [raw(row[2]) for row in rows[1:-1]]
rows = list(csv.reader(io.open(f"{work}/odd-split.csv", encoding="utf-8", errors="surrogateescape", newline="")))
assert rows[0] == ["kind", "lines", "path", "message", "code", "comment", "blank"], rows[0]
assert all(len(row) == 7 and int(row[4]) + int(row[5]) + int(row[6]) == int(row[1]) for row in rows[1:]), rows
from_csv_split = [raw(row[2]) for row in rows[1:-1]]

def unescape(field):
    out, i = bytearray(), 0
    while i < len(field):
        if field[i:i + 1] == b"\\":
            out += {b"t": b"\t", b"n": b"\n", b"r": b"\r", b"\\": b"\\"}[field[i + 1:i + 2]]
            i += 2
        else:
            out += field[i:i + 1]
            i += 1
    return bytes(out)
lines = open(f"{work}/odd.tsv", "rb").read().split(b"\n")
assert lines[0] == b"kind\tlines\tpath\tmessage" and lines[-2].startswith(b"complete\t") and lines[-1] == b""
from_tsv = [unescape(line.split(b"\t")[2]) for line in lines[1:-2]]

for name, got in (("json", from_json), ("csv", from_csv), ("csv --split", from_csv_split), ("tsv", from_tsv)):
    if got != expected:
        print(name, got, expected, sep="\n")
        sys.exit(1)
PY
echo "formats read back exactly"
