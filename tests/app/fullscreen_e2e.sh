#!/usr/bin/env bash
# F11 on an X server without a window manager (a bare virtual display, as on some remote
# desktops), with a window smaller than the screen. Nobody there honours a fullscreen request,
# so the editor lays its window over the screen itself: after F11 the state says fullscreen and
# the window really covers the screen, and after the second F11 it is back at its size and
# place. The editor lives through F11 twice and a stroke after each, reports the window's real
# size in "state", and shows on the screen exactly the frame it drew ("shot" against the X
# server's own picture of the window). First, started without a project, the start screen is up
# when F11 is pressed: the key goes through it, and the card stays. A screenshot of each stays
# in <out> when given.
# usage: fullscreen_e2e.sh <velmo> <sockbridge> <client> [out], on a display larger than 1200 x 800.
set -euo pipefail
. "$(dirname "$0")/../bridge_session.sh"
bridge_session "$1" "$2" "$3" 'autosave=0
whatsnew.build=348'
# The editor dying is what this walk looks for: every wait ends at once when it has.
hand_played() {
  kill -0 "$pid" 2>/dev/null || fail "the editor died"
  [ "$(bridge hand 2>/dev/null)" = "queued 0" ]
}
command -v xdotool > /dev/null || fail "xdotool is missing (scripts/setup-deps installs it)"
command -v import > /dev/null || fail "ImageMagick's import is missing (scripts/setup-deps installs it)"
out=${4:-}
[ -z "$out" ] || { rm -rf "$out"; mkdir -p "$out"; }

# "x y w h" of the editor's window as the X server has it.
server_window() {
  local id
  id=$(xdotool search --all --pid "$pid" --name Velmo | head -n 1)
  [ -n "$id" ] || fail "the editor's window is not on the X server"
  eval "$(xdotool getwindowgeometry --shell "$id")"
  echo "$X $Y $WIDTH $HEIGHT"
}
state_window() {
  bridge state | sed -n 's/^  "window": { "w": \([0-9]*\), "h": \([0-9]*\) },$/\1 \2/p'
}
# The editor is alive, the X server has the window at the place and size given, its state
# names that size, and the screen shows the frame it drew, pixel for pixel.
check_window() {
  local what=$1 want=$2 x y w h differing
  kill -0 "$pid" 2>/dev/null || fail "the editor died $what"
  read -r x y w h <<< "$(server_window)"
  [ "$w $h $x $y" = "$want" ] || fail "the X server has the window ${w}x$h at $x,$y $what, not (w h x y) $want"
  [ "$(state_window)" = "$w $h" ] || fail "state says the window is $(state_window), the server ${w}x$h, $what"
  # The screen is read between two shots of the same frame: a frame that changed meanwhile (a
  # hover effect coming up) is no evidence either way, and is taken again.
  for _ in $(seq 20); do
    bridge "shot $work/drawn.png" > /dev/null
    bridge_frames 1  # the frame of the shot has been presented
    import -window root -crop "${w}x$h+$x+$y" +repage "$work/screen.png"
    bridge "shot $work/again.png" > /dev/null
    cmp -s "$work/drawn.png" "$work/again.png" || { bridge_frames 1; continue; }
    differing=$(compare -metric AE "$work/drawn.png" "$work/screen.png" null: 2>&1 || true)
    [ "$differing" = 0 ] || fail "the screen differs from the frame drawn in $differing pixels $what"
    return 0
  done
  fail "the frame never held still $what"
}
fullscreen_is() { grep -q "\"fullscreen\": $1" <<< "$(bridge state)"; }
# A stroke across the canvas hole (partial frames), the hand left at rest in it.
stroke() {
  local hx hy hw hh
  read -r hx hy hw hh <<< "$(state_hole)"
  play "hand m $((hx + hw / 5)) $((hy + hh / 5)); d; m $((hx + hw / 2)) $((hy + hh / 3)); m $((hx + hw * 4 / 5)) $((hy + hh * 4 / 5)); u"
}

start_screen_is() { grep -q "\"startScreen\": $1" <<< "$(bridge state)"; }
read -r screen_w screen_h <<< "$(xdotool getdisplaygeometry)"

# Without a project the start screen comes up at launch, and F11 under it goes full screen.
bridge_start --size 1200x800
wait_for "the start screen at launch" start_screen_is true
read -r x0 y0 _ _ <<< "$(server_window)"
check_window "with the start screen up" "1200 800 $x0 $y0"
play "k f11"
wait_for "F11 under the start screen to take effect" fullscreen_is true
check_window "after F11 under the start screen" "$screen_w $screen_h 0 0"
start_screen_is true || fail "F11 closed the start screen"
[ -z "$out" ] || bridge "shot $out/fullscreen-start-screen.png" > /dev/null
play "k f11"
wait_for "F11 under the start screen to take the window back" fullscreen_is false
check_window "after the second F11 under the start screen" "1200 800 $x0 $y0"
bridge_quit

bridge_start --demo --size 1200x800
read -r x0 y0 _ _ <<< "$(server_window)"
check_window "before F11" "1200 800 $x0 $y0"
play "k f11"
wait_for "F11 to take effect" fullscreen_is true
check_window "after F11" "$screen_w $screen_h 0 0"
[ -z "$out" ] || bridge "shot $out/fullscreen.png" > /dev/null
stroke
check_window "after a stroke in fullscreen" "$screen_w $screen_h 0 0"
play "k f11"
wait_for "F11 to take the window back" fullscreen_is false
check_window "after the second F11" "1200 800 $x0 $y0"
[ -z "$out" ] || bridge "shot $out/windowed-again.png" > /dev/null
stroke
check_window "after a stroke once back" "1200 800 $x0 $y0"
grep -q "refused a partial copy" "$work/run.log" && fail "a partial copy was refused: $(cat "$work/run.log")"
bridge_quit
echo "PASS: F11 twice without a window manager: the window covers the screen, comes back, shows what it draws"
