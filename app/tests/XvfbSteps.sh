# Sourced by the steps the virtual-display tests run inside xvfb-run: starts
# the installed program and gives the steps what they share. Before
# sourcing: out (the output folder), program (the installed program) and log
# (its output file) set. Sets pid (the program's process).
"$program" >"$log" 2>&1 &
pid=$!
fail() {
  echo "$1 (program still running: $(kill -0 "$pid" 2>/dev/null && echo 1 || echo 0)); windows:"
  xwininfo -root -tree 2>/dev/null | grep '("VelBeacon" "VelBeacon")'
  echo "program output:"; cat "$log"
  kill "$pid" 2>/dev/null; exit 1
}
# Ends the program and the steps, passed.
finish() {
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  exit 0
}
# The id of a visible window of the program whose name matches $1, waiting up to 30 s.
window() {
  local id
  for _ in $(seq 1 300); do
    kill -0 "$pid" 2>/dev/null || return 1
    id=$(xdotool search --onlyvisible --classname VelBeacon 2>/dev/null | while read -r w; do
      [[ "$(xdotool getwindowname "$w" 2>/dev/null)" =~ $1 ]] && echo "$w"; done | tail -n 1)
    [[ -n "$id" ]] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}
# Gives the window the keyboard (there is no window manager) and types keys.
keys() {
  local id=$1; shift
  xdotool mousemove --window "$id" 2 2 windowfocus --sync "$id" 2>/dev/null
  sleep 0.3
  xdotool key --delay 150 "$@"
}
# The screen as PNG. The root window's image of Qt's popups and dialogs
# under Xvfb is black, so each window of the program is read by itself and
# pasted at its place, bottom to top.
shot() {
  sleep 1 # let the paint land
  local screen=$out/$1.pnm part=$out/$1.part.pnm
  xwd -root -silent | xwdtopnm >"$screen" 2>/dev/null || fail "no screenshot $1"
  # xwininfo lists the top window first; the tree also finds the windows
  # inside a window manager's frames.
  for id in $(xwininfo -root -tree | grep '("VelBeacon" "VelBeacon")' | awk '{print $1}' | tac); do
    local info; info=$(xwininfo -id "$id")
    grep -q 'Map State: IsViewable' <<<"$info" || continue
    local x y
    x=$(awk '/Absolute upper-left X/{print $4}' <<<"$info")
    y=$(awk '/Absolute upper-left Y/{print $4}' <<<"$info")
    xwd -id "$id" -silent | xwdtopnm 2>/dev/null | pnmpaste -replace - "$x" "$y" "$screen" >"$part" 2>/dev/null &&
      mv "$part" "$screen"
  done
  pnmtopng "$screen" >"$out/$1.png" 2>/dev/null || fail "no screenshot $1"
  rm -f "$screen" "$part"
  echo "screenshot $out/$1.png"
}
# A fresh database by keys: accepts the system options, adds the patient
# "Doe, Jane" in the patient list and opens it. Sets frame (the main window).
open_new_patient() {
  local options list patient
  options=$(window '^System Options$') || fail "no system options"
  keys "$options" space
  list=$(window '^Patient List$') || fail "no patient list after the system options"
  keys "$list" Tab space
  patient=$(window '^New Patient - ') || fail "no new-patient wizard after New"
  # From the patient ID: first name, last name, then back off the page's first
  # field onto the wizard's buttons (Help, Cancel, Finish) and Finish.
  keys "$patient" Tab J a n e Tab Tab D o e shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab space
  # Space again while the wizard is open: Next through its later pages, then Finish.
  for _ in 1 2 3 4 5; do
    sleep 1
    xdotool search --onlyvisible --name '^New Patient - ' >/dev/null 2>&1 || break
    keys "$(xdotool search --onlyvisible --name '^New Patient - ' | tail -n 1)" space
  done
  sleep 1
  keys "$list" Tab space # Open, with the new patient selected
  frame=$(window 'Doe.*Glimra Beacon|Glimra Beacon.*Doe') || fail "no main frame with the patient open"
}
