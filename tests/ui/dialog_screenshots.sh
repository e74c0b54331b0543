#!/usr/bin/env bash
# Every dialog opened in turn in one run of the editor, through the bridge's "set dialog.<id> 1",
# with a screenshot of each kept in <out> as an artifact. A dialog whose shot shows nothing over
# the bare editor fails the run. The test build's fixture plug-ins (an effect, an updater) and the
# video exporter go beside the program when they exist, so the plug-in dialogs have something to
# show.
# usage: dialog_screenshots.sh <velmo> <sockbridge> <velmo-bridge client> <build dir> <out folder>
set -euo pipefail
exe=$1
service=$2
client=$3
build=$4
out=$5
work=$(mktemp -d)
pid=""
cleanup() { [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
fail() { echo "FAIL: $*"; cat "$work/run.log"; exit 1; }
rm -rf "$out"
mkdir -p "$out"
chmod 700 "$work"
cp "$exe" "$work/velmo"
mkdir -p "$work/plugins/services"
cp "$service" "$work/plugins/services/"
for category in effects exporters importers updater; do
  [ -d "$build/plugins/$category" ] || continue
  mkdir -p "$work/plugins/$category"
  for lib in "$build/plugins/$category"/*; do
    case "$(basename "$lib")" in bad_plugin*) continue ;; esac  # a refusal fixture
    cp "$lib" "$work/plugins/$category/"
  done
done
printf '[prefs]\nautosave=0\nwhatsnew.build=348\n' > "$work/prefs.ini"
sock="$work/velmo-bridge.sock"
unset VELMO_BRIDGE_SOCKET
bridge() { "$client" --socket "$sock" "$@"; }

"$work/velmo" --bridge --demo --size 1280x800 > "$work/run.log" 2>&1 &
pid=$!
for _ in $(seq 150); do [ -S "$sock" ] && break; sleep 0.1; done
[ -S "$sock" ] || fail "the bridge socket never appeared"
[ "$(bridge ping)" = ok ] || fail "no answer to ping"
sleep 0.5
bridge "shot $work/bare.png" > /dev/null || fail "no screenshot of the bare editor"

# The dialogs of the document, export, settings and progress families; each must show.
ids="recover-dialog new-dialog prefs-dialog about-dialog update-dialog report-dialog effect-dialog import-video
     import-gif export-dialog xsheet-dialog trace-dialog modify-sel canvas-size purge-dialog quit-dialog
     save-progress load-progress generate-pop"
# One client call per dialog: the last one shut, this one opened, two frames for it to size
# itself, the shot. The bridge serves a command per frame, so each command is a frame apart.
prev=""
for id in $ids; do
  shut=()
  [ -n "$prev" ] && shut=("set dialog.$prev 0")
  reply=$(bridge "${shut[@]}" "set dialog.$id 1" ping ping "shot $out/$id.png") || fail "no answer for $id"
  echo "$reply" | grep -q "^$out/$id.png " || fail "no screenshot of $id: $reply"
  cmp -s "$work/bare.png" "$out/$id.png" && fail "$id did not show"
  echo "shot $id"
  prev=$id
done
# Dialogs drawn by other modules: shot when they answer to the name, never a failure.
for id in start-screen whatsnew-dialog import-pose; do
  reply=$(bridge "set dialog.$prev 0" "set dialog.$id 1" ping ping "shot $out/$id.png") || true
  prev=$id
done
bridge "set dialog.$prev 0" ping ping > /dev/null
bridge "shot $work/after.png" > /dev/null
cmp -s "$work/bare.png" "$work/after.png" || fail "a dialog stayed open after its flag was cleared"

[ "$(bridge quit)" = ok ] || fail "quit was not answered"
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
wait "$pid" || fail "the editor exited with $?"
pid=""
echo "dialog screenshots in $out"
