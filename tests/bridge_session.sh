# Sourced by the tests that drive a running editor through the bridge. `bridge_session` makes a
# private data folder (mode 700) holding a copy of the program, the socket service and a
# prefs.ini, and removes it (killing the editor if it still runs) when the script exits;
# `bridge_start` starts the editor there and waits until it answers.
# usage: bridge_session <velmo> <sockbridge> <velmo-bridge client> <prefs.ini lines>

bridge_session() {
  work=$(mktemp -d)
  pid=""
  trap 'bridge_cleanup' EXIT
  chmod 700 "$work"
  cp "$1" "$work/velmo"
  mkdir -p "$work/plugins/services"
  cp "$2" "$work/plugins/services/"
  bridge_client=$3
  printf '[prefs]\n%s\n' "$4" > "$work/prefs.ini"
  sock="$work/velmo-bridge.sock"
  unset VELMO_BRIDGE_SOCKET
}

bridge_cleanup() {
  [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null
  rm -rf "$work"
}

bridge() { "$bridge_client" --socket "$sock" "$@"; }
fail() { echo "FAIL: $*"; cat "$work/run.log"; exit 1; }

# Starts `velmo --bridge <arguments>` in the folder, its output appended to run.log; answers
# once it replies to ping and a couple of frames have laid the chrome out.
bridge_start() {
  "$work/velmo" --bridge "$@" >> "$work/run.log" 2>&1 &
  pid=$!
  for _ in $(seq 150); do [ -S "$sock" ] && [ "$(bridge ping 2>/dev/null)" = ok ] && break; sleep 0.1; done
  [ -S "$sock" ] || fail "the bridge socket never appeared"
  [ "$(bridge ping)" = ok ] || fail "no answer to ping"
  sleep 0.5
}

# Waits until the hand steps sent so far have been played, and a few frames more.
bridge_settle() {
  for _ in $(seq 200); do [ "$(bridge hand)" = "queued 0" ] && break; sleep 0.05; done
  sleep 0.3
}
