#!/usr/bin/env bash
# Ends the installed program on a virtual X display with each signal a
# desktop or a terminal sends (SIGTERM at a shutdown or logout, SIGHUP when
# its session goes, SIGINT for Ctrl+C), while the system options a fresh
# database asks for are open over the main frame: it closes as File > Exit
# does, asking nothing, ends with 0, logs the request and leaves no record
# of its hold beside the lock file; the next start then finds the database
# free. Arguments: the source folder, the build folder, the output folder.
# Ends with 77 (skipped) when xvfb-run is not installed.
set -euo pipefail
src=$1 build=$2 out=$3
needs=(xvfb-run xwininfo) packages="xvfb, x11-utils"
source "$(dirname "${BASH_SOURCE[0]}")/XvfbInstallation.sh"

cat >"$tmp/ends.sh" <<'ENDS'
set -u
out=$1 program=$2 root=$3
# A mapped top-level window of the program named $1.
mapped() {
  local id
  for id in $(xwininfo -root -children 2>/dev/null | grep "\"$1\"" | grep '("VelBeacon" "VelBeacon")' | awk '{print $1}'); do
    if xwininfo -id "$id" | grep -q 'Map State: IsViewable'; then echo "$id"; return; fi
  done
}
failed=0 rounds=0
for signal in TERM HUP INT; do
  rounds=$((rounds + 1))
  log="$out/end-$signal.log"
  # Started as from a desktop or a terminal: no signal ignored.
  env --default-signal=HUP,INT "$program" >"$log" 2>&1 &
  pid=$!
  ready=""
  for _ in $(seq 1 300); do
    kill -0 "$pid" 2>/dev/null || break
    [[ -n "$(mapped "[^\"]*Glimra Beacon")" && -n "$(mapped "System Options")" ]] && { ready=1; break; }
    sleep 0.1
  done
  if [[ -z "$ready" ]]; then
    echo "SIG$signal: no main frame with the system options over it"; cat "$log"; kill -9 "$pid" 2>/dev/null; exit 1
  fi
  [[ -f "$root/Data/Beacon.lock.holder" ]] || { echo "SIG$signal: no record of the hold while running"; failed=1; }
  kill -s "$signal" "$pid"
  ended=""
  for _ in $(seq 1 300); do
    kill -0 "$pid" 2>/dev/null || { ended=1; break; }
    sleep 0.1
  done
  if [[ -z "$ended" ]]; then
    echo "SIG$signal: still running 30 s after the signal; windows:"
    xwininfo -root -tree | grep '("VelBeacon" "VelBeacon")'; kill -9 "$pid"; failed=1; continue
  fi
  status=0 before=$failed
  wait "$pid" || status=$?
  [[ $status -eq 0 ]] || { echo "SIG$signal: ended with $status"; cat "$log"; failed=1; }
  left=$(ls "$root/Data" | grep '^Beacon\.lock\.holder' || true)
  [[ -z "$left" ]] || { echo "SIG$signal: left beside the lock file: $left"; failed=1; }
  [[ $(grep -c "END REQUESTED" "$root/Bin/ErrorLog.txt" 2>/dev/null) -ge $rounds ]] ||
    { echo "SIG$signal: the request is not logged"; failed=1; }
  [[ $failed -ne $before || $before -ne 0 ]] || echo "SIG$signal: ended with 0, nothing left beside the lock file"
done
exit $failed
ENDS
xvfb-run -a -s "-screen 0 1024x768x24" bash "$tmp/ends.sh" "$out" "$root/Bin/VelBeacon" "$root"
