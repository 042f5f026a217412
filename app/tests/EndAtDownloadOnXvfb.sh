#!/usr/bin/env bash
# Ends the installed program with the signals a desktop sends (SIGTERM at a
# shutdown or logout, SIGHUP when its session goes) while a download from a
# simulated meter waits at its first review, at its summary, at the review
# asked for from the summary, at the question about the meter's clock, or at
# the connection to a meter that does not answer (no shutdown waits for a
# meter): it ends within seconds with 0, asks the meter nothing more, logs the
# request, leaves no record of its hold beside the lock file, and stores none
# of the meter's readings (nobody said Store). Each round on a fresh
# installation, with the meter added to a new patient as the download finds
# it. Arguments: the source folder, the build folder, the output folder.
# Ends with 77 (skipped) when xvfb-run or xdotool is not installed.
set -euo pipefail
src=$1 build=$2 out=$3
needs=(xvfb-run xwininfo xdotool xwd pnmtopng) packages="xvfb, x11-utils, x11-apps, xdotool, netpbm"
source "$(dirname "${BASH_SOURCE[0]}")/XvfbInstallation.sh"
# Each round starts from the installation as laid out.
cp -a "$root" "$tmp/fresh-root"
[[ -d "$XDG_CONFIG_HOME" ]] && cp -a "$XDG_CONFIG_HOME" "$tmp/fresh-config"

cat >"$tmp/round.sh" <<'ROUND'
set -u
out=$1 program=$2 root=$3 steps=$4 meter=$5 database=$6 readings=$7 at=$8 signal=$9
log="$out/end-at-$at-$signal.log"
# The simulated meter behind port 1, on its pseudo-terminal, serving until
# its input closes; no port behind the others. A meter that does not answer
# sits behind all four, as the connection tries each, with the drivers'
# own time-outs: the connection's wait is then far past the 10 s allowed
# to the end. One that answers is read at full speed.
meters=()
for port in 1 2 3 4; do
  export BEACON_COM$port="$TMPDIR_ROUND/no-port-$port"
  [[ $port -eq 1 || $readings == silent ]] || continue
  mkfifo "$TMPDIR_ROUND/meter$port.in"
  "$meter" "$readings" <"$TMPDIR_ROUND/meter$port.in" >"$TMPDIR_ROUND/meter$port.path" &
  meters+=($!)
  exec {input}>"$TMPDIR_ROUND/meter$port.in"
  for _ in $(seq 1 100); do [[ -s "$TMPDIR_ROUND/meter$port.path" ]] && break; sleep 0.1; done
  [[ -s "$TMPDIR_ROUND/meter$port.path" ]] || { echo "$at: the simulated meter did not start"; exit 1; }
  export BEACON_COM$port="$(head -n 1 "$TMPDIR_ROUND/meter$port.path")"
done
export BEACON_SERIAL_PAUSE_PERCENT=0 BEACON_SERIAL_TIMEOUT_PERCENT=20
[[ $readings == silent ]] && unset BEACON_SERIAL_PAUSE_PERCENT BEACON_SERIAL_TIMEOUT_PERCENT
source "$steps"
# Answers the dialog named $1 with Enter, again while it stays open (a key
# that reached the dialog before it took the keyboard is lost).
enter() {
  local id
  id=$(window "$1") || fail "$at: no $1"
  for _ in 1 2 3 4 5; do
    keys "$id" Return
    for _ in $(seq 1 30); do
      xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0
      sleep 0.1
    done
  done
  fail "$at: $1 stays open"
}
open_new_patient
keys "$frame" alt+m d
enter '^Prepare the Meter$'
if [[ $at != connecting ]]; then
  enter '^Unassigned Meter$' # the meter is the patient's
  add=$(window '^Add Meter$') || fail "$at: no Add Meter"
  keys "$add" B e d s i d e
  enter '^Add Meter$'
  [[ $at == clock ]] || enter '^Meter Date and Time$' # left as the meter has it
fi
case $at in
connecting) window '^Meter Communication$' >/dev/null || fail "$at: no connection under way" ;;
clock) window '^Meter Date and Time$' >/dev/null || fail "$at: no question about the meter's clock" ;;
review) window '^Review Meter Data$' >/dev/null || fail "$at: no review" ;;
summary) window '^Download Summary$' >/dev/null || fail "$at: no summary" ;;
review-from-summary)
  summary=$(window '^Download Summary$') || fail "$at: no summary"
  keys "$summary" Tab space # Review..., next to Store
  window '^Review Meter Data$' >/dev/null || fail "$at: no review from the summary" ;;
esac
[[ -f "$root/Data/Beacon.lock.holder" ]] || fail "$at: no record of the hold while running"
shot "end-at-$at"
kill -s "$signal" "$pid"
ended=""
for _ in $(seq 1 100); do
  kill -0 "$pid" 2>/dev/null || { ended=1; break; }
  sleep 0.1
done
failed=0
if [[ -z "$ended" ]]; then
  echo "$at, SIG$signal: still running 10 s after the signal; windows:"
  xwininfo -root -tree | grep '("VelBeacon" "VelBeacon")'
  kill -9 "$pid"
  failed=1
fi
status=0
wait "$pid" || status=$?
[[ -n "$ended" && $status -ne 0 ]] && { echo "$at, SIG$signal: ended with $status"; failed=1; }
left=$(ls "$root/Data" | grep '^Beacon\.lock\.holder' || true)
[[ -z "$left" ]] || { echo "$at, SIG$signal: left beside the lock file: $left"; failed=1; }
grep -q "END REQUESTED" "$root/Bin/ErrorLog.txt" 2>/dev/null || { echo "$at, SIG$signal: the request is not logged"; failed=1; }
# Nothing failed on the way out: after the request, only a detection the
# end stopped is logged (the meter is asked nothing more).
after=$(sed -n '/END REQUESTED/,$p' "$root/Bin/ErrorLog.txt" 2>/dev/null | tail -n +2 | grep -v 'Detection stopped' || true)
[[ -z "$after" ]] || { echo "$at, SIG$signal: logged after the request:"; echo "$after"; failed=1; }
stored=$(printf 'value SELECT count(*) FROM DIARY_DATA\n' | "$database" "$root/Data/Beacon.db" | tail -n 1)
[[ "$stored" == "value 0" ]] || { echo "$at, SIG$signal: readings stored: $stored"; failed=1; }
kill "${meters[@]}" 2>/dev/null
wait "${meters[@]}" 2>/dev/null
[[ $failed -ne 0 ]] || echo "$at, SIG$signal: ended with 0 within seconds, no record left, nothing stored"
exit $failed
ROUND

failed=0
for round in "invalid review TERM" "valid summary TERM" "valid review-from-summary HUP" "valid clock TERM" \
  "silent connecting TERM"; do
  read -r readings at signal <<<"$round"
  rm -rf "$root" "$XDG_CONFIG_HOME" "$tmp/round"
  cp -a "$tmp/fresh-root" "$root"
  [[ -d "$tmp/fresh-config" ]] && cp -a "$tmp/fresh-config" "$XDG_CONFIG_HOME"
  mkdir -p "$tmp/round"
  TMPDIR_ROUND="$tmp/round" xvfb-run -a -s "-screen 0 1024x768x24" bash "$tmp/round.sh" "$out" "$root/Bin/VelBeacon" \
    "$root" "$(dirname "${BASH_SOURCE[0]}")/XvfbSteps.sh" "$build/tests/beacon_simulated_meter" \
    "$build/tests/beacon_other_database_program" "$readings" "$at" "$signal" || failed=1
done
exit $failed
