#!/usr/bin/env bash
# Starts the installed program as the README's run command does, on a virtual
# X display of 1024 x 768 at 24 bits: lays out a fresh installation tree with
# the install script, starts VelBeacon on its fresh default database, waits
# for the main frame to be mapped at 800 x 600 in the middle of the screen
# with the system options over it, keeps a screenshot and the window list in
# <output folder>, then ends the program.
# Arguments: the source folder, the build folder, the output folder.
# Ends with 77 (skipped) when xvfb-run is not installed.
set -euo pipefail
src=$1 build=$2 out=$3
needs=(xvfb-run xwininfo) packages="xvfb, x11-utils"
source "$(dirname "${BASH_SOURCE[0]}")/XvfbInstallation.sh"

cat >"$tmp/watch.sh" <<'WATCH'
set -u
out=$1 program=$2
"$program" >"$out/program.log" 2>&1 &
pid=$!
found="" options=""
# A mapped top-level window of the program named $1 with geometry matching $2.
mapped() {
  local id
  for id in $(xwininfo -root -children 2>/dev/null | grep "\"$1\"" | grep '("VelBeacon" "VelBeacon")' | grep -E "$2" | awk '{print $1}'); do
    if xwininfo -id "$id" | grep -q 'Map State: IsViewable'; then echo "$id"; return; fi
  done
}
for _ in $(seq 1 300); do
  kill -0 "$pid" 2>/dev/null || break
  # The frame, 800 x 600 centred on 1024 x 768, and the system options a
  # fresh database asks for first.
  found=$(mapped "[^\"]*Glimra Beacon" ' 800x600\+112\+84 ')
  options=$(mapped "System Options" '.')
  [[ -n "$found" && -n "$options" ]] && break
  sleep 0.1
done
sleep 1 # let the first paint land before the screenshot
xwininfo -root -tree >"$out/windows.txt" 2>&1 || true
xwd -root -silent >"$out/screen.xwd" 2>/dev/null || true
alive=0
kill -0 "$pid" 2>/dev/null && alive=1
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
if [[ -z "$found" || -z "$options" ]]; then
  echo "no main frame mapped at 800x600+112+84 with the system options over it (program still running: $alive); windows:"
  cat "$out/windows.txt"; echo "program output:"; cat "$out/program.log"
  exit 1
fi
echo "main frame $found mapped at 800x600+112+84 under the system options $options; screenshot in $out/screen.xwd; the program's windows:"
grep '("VelBeacon" "VelBeacon")' "$out/windows.txt" || true
WATCH
xvfb-run -a -s "-screen 0 1024x768x24" bash "$tmp/watch.sh" "$out" "$root/Bin/VelBeacon"
