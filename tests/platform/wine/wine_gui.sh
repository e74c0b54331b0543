#!/usr/bin/env bash
# Runs a Windows program under wine on a virtual X display, in a wine prefix of its own. Wine's
# desktop process belongs to the prefix and keeps the display of the program that started it, so
# a prefix shared with the console tests (run with no display) cannot make windows.
#   wine_gui.sh <prefix> <program.exe> [arguments...]
set -u
export WINEPREFIX=$1
shift
export WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
mkdir -p "$WINEPREFIX"
"$(dirname "$0")/../../with-xvfb" bash -c '
  [[ -f $WINEPREFIX/system.reg ]] || wineboot -i >/dev/null 2>&1
  wine "$@"
  rc=$?
  wineserver -k >/dev/null 2>&1  # the desktop must not outlive this display
  exit $rc' wine-gui "$@"
