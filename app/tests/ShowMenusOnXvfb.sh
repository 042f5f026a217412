#!/usr/bin/env bash
# Goes through the installed program on a virtual X display of 1024 x 768 as
# a new user would, by keys: accepts the system options of a fresh database,
# adds a patient "Doe, Jane" in the patient list and opens it, then keeps a
# screenshot (PNG) of each thing whose text must read well in <output folder>:
#   menu-file.png     the File popup (separators, the widest label whole)
#   menu-reports.png  the Reports popup with its Standard Reports submenu open
#                     (submenu arrows, labels with their dots)
#   physician-list.png  the physician list Tools > Physician List shows
#                     (column titles, buttons greyed while it is empty)
#   about.png         the About box
# and ends the program. Fails when a window it waits for does not come.
# Arguments: the source folder, the build folder, the output folder.
# Ends with 77 (skipped) when a tool it needs is not installed.
set -euo pipefail
src=$1 build=$2 out=$3
needs=(xvfb-run xwininfo xdotool xwd xwdtopnm pnmpaste pnmtopng) packages="xvfb, xdotool, x11-apps, netpbm"
source "$(dirname "${BASH_SOURCE[0]}")/XvfbInstallation.sh"

cat >"$tmp/steps.sh" <<'STEPS'
set -u
out=$1 program=$2 # $3: the shared steps (XvfbSteps.sh)
log=$out/menus-program.log
source "$3"

open_new_patient

keys "$frame" alt+f
shot menu-file
keys "$frame" Escape Escape alt+r s
shot menu-reports
keys "$frame" Escape Escape Escape alt+t h
physicians=$(window '^Physician List$') || fail "no physician list"
shot physician-list
keys "$physicians" Tab Tab space # from the list past Add (Edit and Delete are off) to Close
keys "$frame" alt+h a
about=$(window '^About Glimra Beacon$') || fail "no About box"
shot about
keys "$about" space
finish
STEPS
xvfb-run -a -s "-screen 0 1024x768x24" bash "$tmp/steps.sh" "$out" "$root/Bin/VelBeacon" \
  "$(dirname "${BASH_SOURCE[0]}")/XvfbSteps.sh"
