#!/usr/bin/env bash
# The Windows editor end to end under wine on a virtual X display: the demo film drawn through
# Direct3D 11 and written as a screenshot, then its canvas area compared with the Linux
# editor's screenshot of the same film.
#   wine_screenshot.sh <wine prefix> <velmo.exe> <canvas_shot_compare.exe> <linux velmo or ""> <work folder>
#                      <max mean> <max far share>
# Exit 77 (skipped) when there is no Linux build to compare with; the Windows run still has to pass.
set -u
here=$(cd "$(dirname "$0")" && pwd)
prefix=$1 exe=$2 compare=$3 linux=$4 dir=$5 mean=$6 far=$7
mkdir -p "$dir" && cd "$dir" || exit 1
rm -f win.png linux.png

bash "$here/wine_gui.sh" "$prefix" "$exe" --screenshot win.png --demo
rc=$?
if (( rc != 0 )) || [[ ! -s win.png ]]; then
  echo "FAIL: velmo.exe --screenshot answered $rc and wrote $( [[ -s win.png ]] && echo a || echo no ) screenshot"
  exit 1
fi
echo "velmo.exe wrote $dir/win.png"

if [[ -z $linux || ! -x $linux ]]; then
  echo "SKIP: no Linux velmo to compare the canvas with (build it first: make native)"
  exit 77
fi
SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1 "$here/../../with-xvfb" \
  "$linux" --screenshot linux.png --demo >/dev/null
if [[ ! -s linux.png ]]; then
  echo "FAIL: the Linux velmo wrote no screenshot"
  exit 1
fi
bash "$here/wine_gui.sh" "$prefix" "$compare" win.png linux.png "$mean" "$far"
