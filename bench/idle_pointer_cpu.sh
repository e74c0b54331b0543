#!/usr/bin/env bash
# The editor left alone with the pointer resting on it: processor time of the running program,
# on a film of 30 and one of 300 frames, with the pointer parked (by xdotool, on a private Xvfb)
# over the middle of the canvas, over the right-hand panel, and outside the window. Each figure
# is the program's user + system time over a fixed interval, as a share of one core, taken after
# the frames that follow the pointer's arrival have had time to end. A pointer that rests should
# cost what no pointer costs: nothing.
#
# A zero is only worth something with the pointer really over the editor: each row says which
# window the X server has under the pointer (the editor's, or none of it), and with
# VELMO_BENCH_SHOTS=<folder> the screen is captured from the X server itself (never through the
# bridge, whose request would draw a frame) after each sample: the brush's ring shows where the
# pointer rests on the canvas, a hover highlight or tooltip where it rests on the panel.
#
# usage: bench/idle_pointer_cpu.sh <build folder> [seconds per sample, default 10]
#   (the build folder holds velmo, plugins/services/sockbridge.so, sockbridge_client and
#   bench/velmo_bench_sparse_film, which writes the films; VELMO_EXE=<program> measures another
#   build of the editor with the same tools; VELMO_BENCH_UNFOCUS=1 gives the focus to a small
#   window of its own first, for a build whose interface took the pointer from SDL's global
#   state while focused, which a pointer xdotool moves never updates)
set -euo pipefail
build=$(cd "$1" && pwd)
interval=${2:-10}
settle=3
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../tests/bridge_session.sh"
for tool in Xvfb xdotool; do
  command -v "$tool" > /dev/null || { echo "FAIL: $tool is missing"; exit 1; }
done

shots=${VELMO_BENCH_SHOTS:-}
[ -z "$shots" ] || mkdir -p "$shots"
bridge_session "${VELMO_EXE:-$build/velmo}" "$build/plugins/services/sockbridge.so" "$build/sockbridge_client" 'autosave=0
whatsnew.build=348'
xvfb=""
trap '[ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null; bridge_cleanup' EXIT
display=:$((90 + RANDOM % 400))
Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
xvfb=$!
export DISPLAY=$display
export SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1
x_up() { xdotool getmouselocation > /dev/null 2>&1; }
wait_for "the X server" x_up

# utime + stime of the editor, in clock ticks.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
# A rect of `rects` or `state` as "x y w h".
rect_of() {
  python3 -c 'import json, sys; r = json.loads(sys.stdin.read())[sys.argv[1]]; print(r["x"], r["y"], r["w"], r["h"])' "$1"
}

# sample <what>: the share of a core the editor used over the interval, printed as a row.
sample() {
  sleep "$settle"
  local t0 c0 t1 c1
  t0=$(date +%s.%N)
  c0=$(cpu_ticks)
  sleep "$interval"
  c1=$(cpu_ticks)
  t1=$(date +%s.%N)
  python3 -c 'import os, sys; c0, c1, t0, t1 = map(float, sys.argv[1:5]); tck = os.sysconf("SC_CLK_TCK")
print("%-8s %-22s %6.2f %%   pointer on %s" % (sys.argv[5], sys.argv[6], 100.0 * (c1 - c0) / tck / (t1 - t0), sys.argv[7]))' \
    "$c0" "$c1" "$t0" "$t1" "$frames" "$1" "$(pointer_on)"
  [ -z "$shots" ] || import -window root "$shots/$frames-${1// /-}.png"
}

# Whose the window under the pointer is, as the X server says.
pointer_on() {
  local under
  under=$(xdotool getmouselocation --shell | sed -n 's/^WINDOW=//p')
  [ "$under" = "$window" ] && echo "the editor" || echo "not the editor ($under)"
}

printf '%-8s %-22s %8s\n' frames "pointer" "cpu"
for frames in 30 300; do
  film="$work/film-$frames.velmo"
  "$build/bench/velmo_bench_sparse_film" --cels "$frames" --threads 1 --today-only --keep "$film" \
    > "$work/film.log" 2>&1 || fail "the $frames-frame film was not written: $(cat "$work/film.log")"
  bridge_start "$film" --size 1280x800
  window=$(xdotool search --all --pid "$pid" --name Velmo | head -n 1)
  [ -n "$window" ] || fail "the editor's window is not on the X server"
  read -r hx hy hw hh < <(bridge state | rect_of hole)
  read -r px py pw ph < <(bridge rects | rect_of dockRight)
  if [ "${VELMO_BENCH_UNFOCUS:-0}" = 1 ]; then
    zenity --info --text=bench > /dev/null 2>&1 &
    focus_taker=$!
    wait_for "the window that takes the focus" eval 'taker=$(xdotool search --onlyvisible --class zenity | tail -n1) && [ -n "$taker" ]'
    xdotool windowmove "$taker" 0 0 windowfocus --sync "$taker"
  fi
  xdotool mousemove --window "$window" $((hx + hw / 2)) $((hy + hh / 2))
  sample "over the canvas"
  xdotool mousemove --window "$window" $((px + pw / 2)) $((py + ph / 2))
  sample "over the panel"
  xdotool mousemove 1599 999
  sample "outside the window"
  bridge_quit
  [ "${VELMO_BENCH_UNFOCUS:-0}" != 1 ] || kill "$focus_taker" 2>/dev/null || true
done
