#!/usr/bin/env bash
# A video export under way when the editor is killed outright (SIGKILL: no time to end anything
# itself): the encoder the video plug-in started ends with the editor instead of running on for
# no one. The encoder is a stand-in named by the "ffmpeg.path" preference: once started it writes
# its id and never reads a frame, so the export stays under way for as long as the walk needs.
# usage: encoder_ends_with_editor.sh <velmo> <sockbridge> <velmo-bridge client> <moviq>
set -euo pipefail
exe=$1
service=$2
client=$3
moviq=$4
. "$(dirname "$0")/../bridge_session.sh"

# Whether a process runs; a zombie (dead, its parent yet to collect it) does not.
running() {
  local state
  state=$(sed -n 's/.*) \(.\).*/\1/p' "/proc/$1/stat" 2>/dev/null) && [ -n "$state" ] && [ "$state" != Z ]
}

bridge_session "$exe" "$service" "$client" "whatsnew.build=348"
mkdir -p "$work/plugins/exporters"
cp "$moviq" "$work/plugins/exporters/"
# The stand-in keeps its id (exec: the program that lingers is the one the editor started).
cat > "$work/encoder" <<FAKE
#!/bin/sh
echo \$\$ > "$work/encoder.id.new"
mv "$work/encoder.id.new" "$work/encoder.id"
exec sleep 3600
FAKE
chmod +x "$work/encoder"
printf 'ffmpeg.path=%s\n' "$work/encoder" >> "$work/prefs.ini"
encoder=""
trap '[ -z "$encoder" ] || kill -9 "$encoder" 2> /dev/null; bridge_cleanup' EXIT

bridge_start
close_start_screen
bridge "set dialog.export-dialog 1" > /dev/null
wait_control dialog.export-dialog.Format
press dialog.export-dialog.Format
wait_control dialog.export-dialog.Format.2  # the video plug-in, the one exporter plug-in here
press dialog.export-dialog.Format.2
press dialog.export-dialog.path
play "k ctrl+a; t $work/walk.mp4"
press dialog.export-dialog.Export
encoder_up() { [ -s "$work/encoder.id" ]; }
wait_for "the export to start the encoder" encoder_up
encoder=$(cat "$work/encoder.id")
running "$encoder" || fail "the encoder $encoder is not running"
kill -0 "$pid" 2> /dev/null || fail "the editor ended during the export"

kill -9 "$pid"
wait "$pid" 2> /dev/null || true
pid=""
encoder_gone() { ! running "$encoder"; }
wait_for "the encoder to end with the killed editor (it still runs: $encoder)" encoder_gone
encoder=""
echo "the encoder ended with the killed editor"
