#!/usr/bin/env bash
# The installed program on a virtual X display of 800 x 600, the smallest
# screen it starts on, with a window manager (openbox, whose frames add a
# title bar and borders): the main window's frame lies whole on the screen,
# maximised as it opens there and placed after it is restored; the New
# Patient wizard, taller than the screen with its frame, keeps its buttons
# on the screen, and they are pressed there by the mouse until the patient
# "Doe, Jane" is made. Keeps screenshots (small-*.png) in <output folder>.
# Arguments: the source folder, the build folder, the output folder.
# Ends with 77 (skipped) when a tool it needs is not installed.
set -euo pipefail
src=$1 build=$2 out=$3
needs=(xvfb-run xwininfo xprop xdotool xwd xwdtopnm pnmpaste pnmtopng openbox)
packages="xvfb, x11-utils, xdotool, x11-apps, netpbm, openbox"
source "$(dirname "${BASH_SOURCE[0]}")/XvfbInstallation.sh"

cat >"$tmp/steps.sh" <<'STEPS'
set -u
out=$1 program=$2 # $3: the shared steps (XvfbSteps.sh)
log=$out/small-program.log
openbox >/dev/null 2>&1 &
sleep 1
source "$3"

# The window's client area and its frame on the screen, as
# "left top right bottom" (right and bottom exclusive); the frame adds the
# window manager's extents.
client() {
  local info x y w h
  info=$(xwininfo -id "$1")
  x=$(awk '/Absolute upper-left X/{print $4}' <<<"$info")
  y=$(awk '/Absolute upper-left Y/{print $4}' <<<"$info")
  w=$(awk '/Width:/{print $2}' <<<"$info")
  h=$(awk '/Height:/{print $2}' <<<"$info")
  echo "$x $y $((x + w)) $((y + h))"
}
frame() {
  local l=0 r=0 t=0 b=0 extents x1 y1 x2 y2
  extents=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= *//p' | tr -d ',')
  [[ -n "$extents" ]] && read -r l r t b <<<"$extents"
  read -r x1 y1 x2 y2 <<<"$(client "$1")"
  echo "$((x1 - l)) $((y1 - t)) $((x2 + r)) $((y2 + b))"
}
# Fails unless the frame of window $1 ($2 names it) lies whole on the screen.
whole() {
  local f left top right bottom
  sleep 1 # let the window manager place it
  f=$(frame "$1")
  read -r left top right bottom <<<"$f"
  ((left >= 0 && top >= 0 && right <= 800 && bottom <= 600)) || fail "$2: its frame ($f) is not whole on the 800 x 600 screen"
  echo "$2: frame $f"
}
# Presses the wizard's Next (Finish on its last page) by the mouse. It sits
# at the wizard's bottom right; the wizard's frame must end on the screen,
# so that its bottom row of buttons is there.
next() {
  local w=$1 f left top right bottom
  sleep 1
  f=$(frame "$w")
  read -r left top right bottom <<<"$f"
  ((right <= 800 && bottom <= 600)) || fail "the wizard's buttons lie off the 800 x 600 screen: frame $f"
  read -r left top right bottom <<<"$(client "$w")"
  xdotool mousemove "$((right - 219))" "$((bottom - 19))" click 1
}

main=$(window 'Glimra Beacon') || fail "no main window"
whole "$main" "the main window"
options=$(window '^System Options$') || fail "no system options"
keys "$options" space
list=$(window '^Patient List$') || fail "no patient list after the system options"
keys "$list" Tab space
wizard=$(window '^New Patient - ') || fail "no new-patient wizard after New"
shot small-wizard
# From the patient ID: first name, then last name; Next and Finish by the mouse.
keys "$wizard" Tab J a n e Tab Tab D o e
for _ in 1 2 3 4 5 6 7 8; do
  wizard=$(xdotool search --onlyvisible --name '^New Patient - ' 2>/dev/null | tail -n 1)
  [[ -z "$wizard" ]] && break
  next "$wizard"
done
sleep 1
[[ -z "$(xdotool search --onlyvisible --name '^New Patient - ' 2>/dev/null)" ]] || fail "the wizard is still open"
keys "$list" Tab space # Open, with the new patient selected
main=$(window 'Doe.*Glimra Beacon|Glimra Beacon.*Doe') || fail "no main window with the patient open"
whole "$main" "the main window, maximised, with the patient open"
shot small-maximised
# Restored (a double click on its title bar): placed at its normal size, still whole.
read -r left top right bottom <<<"$(frame "$main")"
xdotool mousemove "$(((left + right) / 2))" "$((top + 5))" click --repeat 2 --delay 80 1
sleep 1
[[ "$(xprop -id "$main" _NET_WM_STATE)" != *MAXIMIZED* ]] || fail "the main window was not restored"
whole "$main" "the main window, restored"
shot small-restored
finish
STEPS
xvfb-run -a -s "-screen 0 800x600x24" bash "$tmp/steps.sh" "$out" "$root/Bin/VelBeacon" \
  "$(dirname "${BASH_SOURCE[0]}")/XvfbSteps.sh"
