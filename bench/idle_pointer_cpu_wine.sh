#!/usr/bin/env bash
# The Windows editor under wine left alone with the pointer resting on it: processor time of the
# program (and of the wine server, which carries its messages) over a fixed interval, as a share
# of one core, on a film of 30 and one of 300 frames, with the pointer parked by xdotool on a
# private Xvfb over the middle of the window (the canvas), near its right edge (the panel), and
# outside it. A resting pointer should cost what no pointer costs.
#
# usage: bench/idle_pointer_cpu_wine.sh <windows build folder> <sparse-film writer> [seconds per sample]
#   (the writer is bench/velmo_bench_sparse_film of a native bench build; the wine prefix is the
#   build folder's own, as the Windows tests use it; VELMO_BENCH_SHOTS=<folder> captures the
#   screen from the X server after each sample)
set -euo pipefail
build=$(cd "$1" && pwd)
writer=$2
interval=${3:-10}
settle=4
for tool in Xvfb xdotool wine; do
  command -v "$tool" > /dev/null || { echo "FAIL: $tool is missing"; exit 1; }
done
shots=${VELMO_BENCH_SHOTS:-}
[ -z "$shots" ] || mkdir -p "$shots"
work=$(mktemp -d)
xvfb="" editor=""
cleanup() {
  [ -z "$editor" ] || kill "$editor" 2> /dev/null || true
  WINEPREFIX=$build/wineprefix wineserver -k 2> /dev/null || true
  [ -z "$xvfb" ] || kill "$xvfb" 2> /dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
display=:$((500 + RANDOM % 400))
Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
xvfb=$!
export DISPLAY=$display WINEPREFIX=$build/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
until xdotool getmouselocation > /dev/null 2>&1; do sleep 0.2; done

ticks_of() { awk '{ print $14 + $15 }' "/proc/$1/stat" 2> /dev/null || echo 0; }
ticks() {
  local sum=0 p
  for p in $(pgrep -f 'velmo.exe') $(pgrep -x wineserver); do sum=$((sum + $(ticks_of "$p"))); done
  echo "$sum"
}
sample() {
  sleep "$settle"
  local t0 c0 t1 c1 under
  t0=$(date +%s.%N); c0=$(ticks)
  sleep "$interval"
  c1=$(ticks); t1=$(date +%s.%N)
  # Inside the editor's frame or not, by the X server's pointer and the window's geometry (wine's
  # top-level windows are not always the one xdotool names under the pointer).
  under=$(xdotool getmouselocation --shell | awk -F= -v x0="$wx" -v y0="$wy" -v w="$ww" -v h="$wh" \
    '/^X=/ { x = $2 } /^Y=/ { y = $2 } END { print (x >= x0 && x < x0 + w && y >= y0 && y < y0 + h) ? "the editor" : "outside" }')
  python3 -c 'import os, sys; c0, c1, t0, t1 = map(float, sys.argv[1:5]); tck = os.sysconf("SC_CLK_TCK")
print("%-8s %-22s %6.2f %%   pointer on %s" % (sys.argv[5], sys.argv[6], 100.0 * (c1 - c0) / tck / (t1 - t0), sys.argv[7]))' \
    "$c0" "$c1" "$t0" "$t1" "$frames" "$1" "$under"
  [ -z "$shots" ] || import -window root "$shots/wine-$frames-${1// /-}.png"
}

printf '%-8s %-22s %8s\n' frames pointer "cpu (editor + wine server)"
for frames in 30 300; do
  film="$work/film-$frames.velmo"
  "$writer" --cels "$frames" --threads 1 --today-only --keep "$film" > "$work/film.log" 2>&1 ||
    { echo "FAIL: the $frames-frame film was not written"; exit 1; }
  wine "$build/velmo.exe" "$(winepath -w "$film")" --size 1280x800 > "$work/run-$frames.log" 2>&1 &
  editor=$!
  window=""
  until [ -n "$window" ]; do
    sleep 0.5
    window=$(xdotool search --onlyvisible --name "film-$frames" 2> /dev/null | head -n 1 || true)
    kill -0 "$editor" 2> /dev/null || { echo "FAIL: the editor ended: $(tail -5 "$work/run-$frames.log")"; exit 1; }
  done
  read -r wx wy ww wh < <(xdotool getwindowgeometry --shell "$window" | awk -F= '/^(X|Y|WIDTH|HEIGHT)=/ { printf "%s ", $2 } END { print "" }')
  # Once loaded and drawn, nothing is due: let the open's own frames end first.
  sleep 6
  xdotool mousemove $((wx + ww / 2)) $((wy + wh / 2))
  sample "over the canvas"
  xdotool mousemove $((wx + ww - 60)) $((wy + wh / 2))
  sample "over the panel"
  xdotool mousemove 1599 999
  sample "outside the window"
  kill "$editor" 2> /dev/null || true
  wineserver -k 2> /dev/null || true
  wait "$editor" 2> /dev/null || true
  editor=""
done
