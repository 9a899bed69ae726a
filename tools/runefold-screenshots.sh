#!/usr/bin/env bash
# Real screenshots of the real Runefold, driven as a user would drive it, on a private Xvfb
# display without a window manager (so the pictures show the windows' client areas):
#   first-start.png  the main window with What's New over it, on a fresh installation
#   main.png         the main window after What's New is closed (the README's picture)
#   about.png        the About box (F1)
#   smoothing.png    the main window with smooth glyphs and the grid on
# Usage: tools/runefold-screenshots.sh [BUILD_DIR] [OUT_DIR]
#        (defaults build/release and build/screenshots; needs xvfb, xauth and xdotool)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build/release}
OUT=${2:-build/screenshots}
GRAB=$BUILD/tests/fonttool/runefold_grab_screen
for tool in Xvfb xdotool "$GRAB" "$BUILD/fonttool/Runefold"; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done
mkdir -p "$OUT"
OUT=$(cd "$OUT" && pwd)

WORK=$(mktemp -d)
XVFB_PID=
APP_PID=
cleanup() {
  [ -n "$APP_PID" ] && kill "$APP_PID" 2>/dev/null || true
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

# A free display number of our own.
DISPLAY_NUMBER=90
while [ -e "/tmp/.X11-unix/X$DISPLAY_NUMBER" ] || [ -e "/tmp/.X$DISPLAY_NUMBER-lock" ]; do
  DISPLAY_NUMBER=$((DISPLAY_NUMBER + 1))
done
Xvfb ":$DISPLAY_NUMBER" -screen 0 1280x1024x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
XVFB_PID=$!
export DISPLAY=":$DISPLAY_NUMBER"
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

# A fresh program folder (settings next to the program) and an empty configuration folder.
mkdir -p "$WORK/program" "$WORK/config"
cp "$BUILD/fonttool/Runefold" "$WORK/program/"
export XDG_CONFIG_HOME=$WORK/config XDG_RUNTIME_DIR=$WORK

# grab NAME WINDOW: saves the window's rectangle of the screen as OUT/NAME.png
grab() {
  local X Y WIDTH HEIGHT
  eval "$(xdotool getwindowgeometry --shell "$2" | sed -n 's/^\(X\|Y\|WIDTH\|HEIGHT\)=/\1=/p')"
  "$GRAB" "$OUT/$1.png" "$X" "$Y" "$WIDTH" "$HEIGHT"
  echo "$OUT/$1.png (${WIDTH}x${HEIGHT})"
}
# window TITLE: the id of the visible window with exactly this title, waiting for it
window() { xdotool search --sync --onlyvisible --name "^$1\$" | head -n 1; }
# press WINDOW KEYS...: without a window manager the keys go to the window under the pointer,
# after a click into its bottom-left corner (blank, or the main window's status bar).
press() {
  local id=$1; shift
  eval "$(xdotool getwindowgeometry --shell "$id")"
  xdotool mousemove $((X + 4)) $((Y + HEIGHT - 4)) sleep 0.3 click 1 sleep 0.3 key "$@"
  sleep 0.8
}

start() {
  "$WORK/program/Runefold" >"$WORK/app.log" 2>&1 &
  APP_PID=$!
}
stop() {
  press "$(window Runefold)" alt+f x
  wait "$APP_PID" || true
  APP_PID=
}

start
MAIN=$(window Runefold)
sleep 1.5
# What's New is the second window titled Runefold; the screen holds both.
xdotool search --sync --onlyvisible --name "^Runefold\$" >/dev/null
NOTES=$(xdotool search --onlyvisible --name "^Runefold\$" | grep -v "^$MAIN\$" | head -n 1 || true)
"$GRAB" "$OUT/first-start-screen.png"
if [ -n "$NOTES" ]; then
  # Both windows in one picture: the rectangle that holds them.
  eval "$(xdotool getwindowgeometry --shell "$MAIN")"; MX=$X MY=$Y MW=$WIDTH MH=$HEIGHT
  eval "$(xdotool getwindowgeometry --shell "$NOTES")"
  L=$((X < MX ? X : MX)) T=$((Y < MY ? Y : MY))
  R=$((X + WIDTH > MX + MW ? X + WIDTH : MX + MW)) B=$((Y + HEIGHT > MY + MH ? Y + HEIGHT : MY + MH))
  "$GRAB" "$OUT/first-start.png" "$L" "$T" $((R - L)) $((B - T))
  echo "$OUT/first-start.png"
  grab whats-new "$NOTES"
  press "$NOTES" Return
fi
grab main "$MAIN"
press "$MAIN" F1
grab about "$(window 'About Runefold')"
press "$(window 'About Runefold')" Return
stop

# Second start: smooth glyphs and the grid, read from the settings the first run wrote.
sed -i -e 's/^FontSmoothing=.*/FontSmoothing=-1/' -e 's/^DrawGrid=.*/DrawGrid=1/' "$WORK/program/Runefold.INI"
start
MAIN=$(window Runefold)
sleep 1.5
grab smoothing "$MAIN"
stop
