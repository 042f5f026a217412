#!/usr/bin/env bash
# Presses real keys (letters, arrows, Tab, Shift+Tab, Enter, Escape, each
# pressed and released) on every report and screen the installed program's
# main window shows and in every dialog of its menus that hosts controls, on
# a virtual X display of 1024 x 768 with a window manager (openbox, which
# closes a window for Alt+F4), after making a patient "Doe, Jane" on a fresh
# database by keys. After each the program must still run; whatever the keys
# opened is closed again. Keeps a screenshot of each report (keys-*.png) in
# <output folder>. Fails naming the step after which the program ended or
# a window stayed open.
# Arguments: the source folder, the build folder, the output folder.
# Ends with 77 (skipped) when a tool it needs is not installed.
set -euo pipefail
src=$1 build=$2 out=$3
needs=(xvfb-run xwininfo xdotool xwd xwdtopnm pnmpaste pnmtopng openbox)
packages="xvfb, xdotool, x11-apps, netpbm, openbox"
source "$(dirname "${BASH_SOURCE[0]}")/XvfbInstallation.sh"

cat >"$tmp/steps.sh" <<'STEPS'
set -u
out=$1 program=$2 # $3: the shared steps (XvfbSteps.sh)
log=$out/keys-program.log
openbox >/dev/null 2>&1 &
sleep 1
source "$3"

alive() { kill -0 "$pid" 2>/dev/null || fail "the program ended after: $1"; }
# The program's visible windows other than the main window and its two bars.
others() {
  xdotool search --onlyvisible --classname VelBeacon 2>/dev/null | while read -r w; do
    local name; name=$(xdotool getwindowname "$w" 2>/dev/null) || continue
    [[ "$w" == "$frame" || -z "$name" || "$name" == "Report Settings" || "$name" == "Legend" ]] && continue
    echo "$w"
  done
}
# Closes what the keys opened, the newest first (Alt+F4: as its close box).
close_others() {
  local w
  for _ in $(seq 1 10); do
    w=$(others | tail -n 1)
    [[ -z "$w" ]] && return 0
    keys "$w" alt+F4
    sleep 0.5
    alive "$1, closing its windows"
  done
  [[ -z "$(others)" ]] || fail "a window stayed open after: $1"
}
# The keys a user tries on whatever holds the keyboard.
try_keys() {
  local w=$1; shift
  keys "$w" a z Left Right Up Down "$@" Tab shift+Tab Escape
}

open_new_patient

# Every report and screen, from the Reports menu and its Standard Reports
# submenu, by its access key.
reports=("w welcome" "d diary" "l web-links" "s o one-page-summary" "s b logbook" "s t trend" "s a average-day"
         "s w average-week" "s r target-range" "s h hypoglycaemia")
for report in "${reports[@]}"; do
  name=${report##* } path=${report% *}
  keys "$frame" alt+r $path
  sleep 1
  alive "opening $name"
  shot "keys-$name"
  try_keys "$frame" Return
  alive "keys on $name"
  close_others "keys on $name"
  # F6 to the report's settings (where it has some), keys there, then back.
  keys "$frame" F6
  try_keys "$frame"
  alive "keys in the settings of $name"
  close_others "keys in the settings of $name"
done

# The dialogs of the menus that host controls (the Diary shown, for its records).
keys "$frame" alt+r d
dialogs=("f n patient-information" "m s set-up-meter" "m a add-meter" "e a add-record" "t h physician-list"
         "t s system-options" "r v save-custom-report" "f p patient-list")
for dialog in "${dialogs[@]}"; do
  name=${dialog##* } path=${dialog% *}
  keys "$frame" alt+$path
  sleep 1
  alive "opening $name"
  shown=$(others | tail -n 1)
  [[ -n "$shown" ]] || fail "no window for $name"
  try_keys "$shown"
  alive "keys in $name"
  close_others "keys in $name"
done
finish
STEPS
xvfb-run -a -s "-screen 0 1024x768x24" bash "$tmp/steps.sh" "$out" "$root/Bin/VelBeacon" \
  "$(dirname "${BASH_SOURCE[0]}")/XvfbSteps.sh"
