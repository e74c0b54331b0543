# shellcheck shell=bash
# Sourced inside a wine walk's display, in its work folder (velmo.exe, client.exe, run.log): the
# steps every walk through the bridge's named pipe takes, each waiting on the editor's replies.
. "$(dirname "${BASH_SOURCE[0]}")/../../e2e_wait.sh"
[[ -f $WINEPREFIX/system.reg ]] || wineboot -i >/dev/null 2>&1
bridge() { wine ./client.exe "$@" 2>/dev/null | tr -d "\r"; }
fail() { echo "FAIL: $*"; cat run.log; wineserver -k >/dev/null 2>&1; exit 1; }
answers() { kill -0 "$pid" 2>/dev/null || fail "the editor exited before it answered"; [[ $(bridge ping) == ok ]]; }
played() { [[ $(bridge hand) == "queued 0" ]]; }
frames() { bridge "hand w $1" >/dev/null; wait_for "$1 frames to be drawn" played; }
gone() { ! kill -0 "$pid" 2>/dev/null; }
# start <arguments...>: velmo.exe --bridge, its output appended to run.log; returns once it answers.
start() {
  wine ./velmo.exe --bridge "$@" >> run.log 2>&1 &
  pid=$!
  wait_for "the editor to answer on the pipe" answers
}
