#!/usr/bin/env bash
# Runs a command against a private Xvfb server: with-xvfb.sh COMMAND [ARGS...]
# The server picks a free display itself (-displayfd), so parallel runs do not collide, and it is
# stopped when the command ends, however it ends.
set -euo pipefail

fifo_dir=$(mktemp -d)
trap 'rm -rf "$fifo_dir"' EXIT
mkfifo "$fifo_dir/display"

Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$fifo_dir/display" 2>"$fifo_dir/xvfb.log" &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; rm -rf "$fifo_dir"' EXIT

display=""
read -r -t 20 display <"$fifo_dir/display" || true
if [[ -z "$display" ]]; then
  echo "with-xvfb: Xvfb did not start" >&2
  cat "$fifo_dir/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$display"
unset WAYLAND_DISPLAY
"$@"
