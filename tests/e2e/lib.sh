#!/usr/bin/env bash
# Drives the real gpscard window under Xvfb with xdotool. Sourced by the
# end-to-end test and by the screenshot script.
set -euo pipefail

E2E_PIDS=()

e2e_fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Ends every process this script started, by its id.
e2e_cleanup() {
  local pid
  for pid in "${E2E_PIDS[@]:-}"; do
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  done
  for pid in "${E2E_PIDS[@]:-}"; do
    [ -n "$pid" ] && wait "$pid" 2>/dev/null || true
  done
}

# Waits until a command succeeds, polling, for at most $1 seconds times
# E2E_TIMEOUT_SCALE (default 3). A wait ends as soon as its condition holds,
# so the margin costs nothing on a quiet machine and keeps a busy one (a
# parallel ctest, a CI host shared with builds) from failing on time alone.
e2e_wait_for() {
  local timeout=$(($1 * ${E2E_TIMEOUT_SCALE:-3})); shift
  local deadline=$((SECONDS + timeout))
  until "$@" >/dev/null 2>&1; do
    [ "$SECONDS" -ge "$deadline" ] && return 1
    sleep 0.1
  done
}

# Xvfb picks a free display itself and names it once it serves it, so that
# end-to-end tests running side by side never share one.
e2e_start_xvfb() {
  local named
  named=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$named" >/dev/null 2>&1 &
  E2E_PIDS+=($!)
  if ! e2e_wait_for 20 grep -q '^[0-9]' "$named"; then
    rm -f "$named"
    e2e_fail "no X display could be started"
  fi
  export DISPLAY=":$(head -n 1 "$named")"
  rm -f "$named"
  e2e_wait_for 10 xdpyinfo -display "$DISPLAY" || e2e_wait_for 10 xdotool getdisplaygeometry ||
    e2e_fail "the X display $DISPLAY does not answer"
}

# Starts the program in the current directory and finds its window.
e2e_start_gpscard() {
  local binary=$1
  QT_QPA_PLATFORM=xcb "$binary" >"${E2E_LOG:-/dev/null}" 2>&1 &
  E2E_PIDS+=($!)
  E2E_APP_PID=$!
  e2e_wait_for 20 xdotool search --name '^Form1$' || e2e_fail "the window did not appear"
  E2E_WID=$(xdotool search --name '^Form1$' | head -n 1)
  # Wait for the window manager-less placement to settle.
  e2e_wait_for 10 xdotool getwindowgeometry "$E2E_WID"
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$E2E_WID")"
  E2E_X=$X
  E2E_Y=$Y
}

# A click at a point of the window's client area.
e2e_click() {
  xdotool mousemove --sync $((E2E_X + $1)) $((E2E_Y + $2)) click 1
}

# Types a path into the file dialog with the given title and accepts it.
e2e_answer_dialog() {
  local title=$1 path=$2
  e2e_wait_for 15 xdotool search --name "^${title}\$" || e2e_fail "dialog '$title' did not open"
  local dialog
  dialog=$(xdotool search --name "^${title}\$" | head -n 1)
  xdotool windowfocus --sync "$dialog" 2>/dev/null || true
  sleep 0.3
  xdotool key --clearmodifiers ctrl+a
  xdotool type --delay 5 "$path"
  xdotool key Return
  e2e_wait_for 15 bash -c "! xdotool search --name '^${title}\$'" || e2e_fail "dialog '$title' stayed open"
}

e2e_screenshot() {
  import -window root -crop "1016x720+${E2E_X}+${E2E_Y}" "$1"
}

# Client-area centres of the controls the tests use.
E2E_BUTTON2=(716 596)    # Master-TOC lesen
E2E_BUTTON3=(716 620)    # TOC-Eintrag lesen
E2E_BUTTON4=(876 596)    # Bilder lesen
E2E_BUTTON6=(876 620)    # TOC-Einträge lesen
E2E_BUTTON7=(852 284)    # GPS-Datensatz auslesen
E2E_BUTTON9=(220 636)    # Image laden / Image entladen (one place)
E2E_CHECKBOX1=(823 560)  # Alle Elemente lesen
E2E_CHECKBOX3=(519 520)  # Bildausgabe aktivieren
E2E_CHECKBOX8=(360 592)  # GPS-Daten in Bilder schreiben
E2E_IMAGE2=(848 128)     # middle of the track plot
