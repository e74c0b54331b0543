#!/usr/bin/env bash
# F11 on an X server whose window manager does not honour fullscreen (here: none at all, as on a
# bare virtual display or some remote desktops), with a window smaller than the screen. SDL then
# reports the screen's size while the window stays as it was. The editor must live through F11
# twice and a stroke after each, report the window's real size in "state", and show on the
# screen exactly the frame it drew ("shot" against the X server's own picture of the window).
# usage: fullscreen_e2e.sh <velmo> <sockbridge> <client>, on a display larger than 1200 x 800.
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

bridge_start --demo --size 1200x800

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
# The editor is alive, its state names the window's real size, and the screen shows the frame
# it drew, pixel for pixel.
check_window() {
  local what=$1 x y w h differing
  kill -0 "$pid" 2>/dev/null || fail "the editor died $what"
  read -r x y w h <<< "$(server_window)"
  [ "$w $h" = "1200 800" ] || fail "the X server sized the window ${w}x$h $what"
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

check_window "before F11"
play "k f11"
wait_for "F11 to take effect" fullscreen_is true
check_window "after F11"
stroke
check_window "after a stroke in fullscreen"
play "k f11"
wait_for "F11 to take the window back" fullscreen_is false
check_window "after the second F11"
stroke
check_window "after a stroke once back"
grep -q "refused a partial copy" "$work/run.log" && fail "a partial copy was refused: $(cat "$work/run.log")"
bridge_quit
echo "PASS: F11 twice on a server that ignores fullscreen: the editor lives and shows what it draws"
