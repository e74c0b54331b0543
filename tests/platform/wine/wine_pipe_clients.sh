#!/usr/bin/env bash
# The pipe service under wine with many clients, around a stand-in host that polls it whenever
# it wakes (as the resting editor does): thirty clients at once are all answered, one past
# sixteen connections held open gets an error line instead of a closed pipe, and a client
# after them is answered again. No window: it runs in the console tests' prefix.
#   wine_pipe_clients.sh <wine prefix> <pipe_service_host.exe> <pipebridge.dll> <bridge_pipe_client.exe>
set -u
export WINEPREFIX=$1
host=$2 service=$3 client=$4
export WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=} DISPLAY=
. "$(dirname "$0")/../../e2e_wait.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$host" "$work/host.exe"
cp "$service" "$work/pipebridge.dll"
cp "$client" "$work/client.exe"
cd "$work"
mkdir -p "$WINEPREFIX"
[[ -f $WINEPREFIX/system.reg ]] || wineboot -i >/dev/null 2>&1
bridge() { wine ./client.exe "$@" 2>/dev/null | tr -d "\r"; }
fail() { echo "FAIL: $*"; cat host.log; wine ./client.exe quit >/dev/null 2>&1; exit 1; }

wine ./host.exe pipebridge.dll > host.log 2>&1 &
pid=$!
answers() { kill -0 $pid 2>/dev/null || fail "the host exited before it answered"; [[ $(bridge ping) == ok ]]; }
wait_for "the host to answer on the pipe" answers

# Those that find every instance busy wait for one.
n=$(bridge --together 30 ping | grep -c "^ok$")
[[ $n == 30 ]] || fail "$n of 30 clients at once were answered"
# Exit 3: a held connection idled out before the end and made room, so the round says nothing
# and is tried again.
held() { wine ./client.exe --hold 16 ping 2>/dev/null | tr -d "\r"; return ${PIPESTATUS[0]}; }
for round in 1 2 3; do
  reply=$(held); rc=$?
  [[ $rc != 3 ]] && break
done
[[ $rc == 0 && $reply == "error: the editor is busy with 16 other clients - try again" ]] ||
  fail "a client past sixteen held ones got \"$reply\" (exit $rc, round $round)"
[[ $(bridge ping) == ok ]] || fail "no answer once the held connections were gone"

[[ $(bridge quit) == ok ]] || fail "quit was not answered"
gone() { ! kill -0 $pid 2>/dev/null; }
wait_for "the host to end" gone
echo "PASS: thirty clients at once answered; one past sixteen held told so in an error line"
