#!/usr/bin/env bash
# Runs a test program on a virtual X display of its own (the xcb platform,
# not the offscreen one), for tests that send real pointer events through
# xdotool. Ends with 77 (skipped) when xvfb-run or xdotool is not installed.
# Arguments: the program and its own arguments.
set -euo pipefail
for tool in xvfb-run xdotool; do
  if ! command -v "$tool" >/dev/null; then
    echo "$tool is missing (packages xvfb, xdotool): skipped"
    exit 77
  fi
done
run=$(mktemp -d)
trap 'rm -rf "$run"' EXIT
chmod 700 "$run"
export QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$run"
exec xvfb-run -a -s "-screen 0 1024x768x24" "$@"
