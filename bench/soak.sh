#!/usr/bin/env bash
# The automatic walk's soak on a private X server: bench/soak.sh [minutes] [locate] [fast] [links]
# (30 minutes, main/locate = 1, main/fast = 1 and the list's links as ?id=N unless told;
# links: query, path, relative, extra or script). Build first with scripts/build.
set -uo pipefail
cd "$(dirname "$0")/.."
display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$display_file" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$display_file" ] && break
    sleep 0.1
done
export DISPLAY=":$(head -n 1 "$display_file")"
rm -f "$display_file"
openbox --sm-disable >/dev/null 2>&1 &
openbox_pid=$!
trap 'kill "$openbox_pid" "$xvfb_pid" 2>/dev/null' EXIT
for _ in $(seq 50); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
done
export QTWEBENGINE_DISABLE_SANDBOX=1 QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu
build/bench/soak_automatic "${1:-30}" "${2:-1}" "${3:-1}" "${4:-query}"
