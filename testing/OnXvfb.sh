#!/usr/bin/env bash
# Runs a test program on a virtual X display of its own (the xcb platform,
# not the offscreen one), for tests that send real pointer events through
# xdotool. Ends with 77 (skipped) when xvfb-run or xdotool is not installed.
# BEACON_XVFB_SCREEN sets the screen's size (WIDTHxHEIGHT, 1024x768 unless
# set); BEACON_XVFB_WINDOW_MANAGER names a window manager (openbox) started
# on the display first, which frames the program's windows (skipped when it
# is not installed).
# Arguments: the program and its own arguments.
set -euo pipefail
manager=${BEACON_XVFB_WINDOW_MANAGER:-}
for tool in xvfb-run xdotool $manager ${manager:+xprop}; do
  if ! command -v "$tool" >/dev/null; then
    echo "$tool is missing (packages xvfb, xdotool${manager:+, $manager}): skipped"
    exit 77
  fi
done
run=$(mktemp -d)
trap 'rm -rf "$run"' EXIT
chmod 700 "$run"
export QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$run"
screen="-screen 0 ${BEACON_XVFB_SCREEN:-1024x768}x24"
if [[ -z "$manager" ]]; then
  exec xvfb-run -a -s "$screen" "$@"
fi
# The window manager has taken the display once it names itself on the root
# window; it ends with the display.
exec xvfb-run -a -s "$screen" bash -c '
  "$0" >/dev/null 2>&1 &
  for _ in $(seq 1 50); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.1
  done
  exec "$@"' "$manager" "$@"
