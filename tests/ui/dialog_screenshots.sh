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
. "$(dirname "$0")/../bridge_session.sh"
bridge_session "$exe" "$service" "$client" 'autosave=0
whatsnew.build=348'
rm -rf "$out"
mkdir -p "$out"
for category in test_plugins/plugin_test/effects exporters importers test_plugins/updater_newer/updater; do
  folder=$build/plugins/$category
  case "$category" in test_plugins/*) folder=$build/$category ;; esac
  [ -d "$folder" ] || continue
  mkdir -p "$work/plugins/$(basename "$category")"
  for lib in "$folder"/*; do
    case "$(basename "$lib")" in bad_plugin*) continue ;; esac  # a refusal fixture
    cp "$lib" "$work/plugins/$(basename "$category")/"
  done
done

bridge_start --demo --size 1280x800
bridge "shot $work/bare.png" > /dev/null || fail "no screenshot of the bare editor"

# The dialogs of the document, export, settings and progress families; each must show.
ids="recover-dialog new-dialog prefs-dialog about-dialog update-dialog report-dialog effect-dialog import-video
     import-gif export-dialog xsheet-dialog trace-dialog modify-sel canvas-size purge-dialog quit-dialog
     changed-on-disk save-progress load-progress import-progress generate-pop"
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
# The screens drawn beside the dialog pass open the same way and must show too.
for id in start-screen whatsnew-dialog import-pose; do
  reply=$(bridge "set dialog.$prev 0" "set dialog.$id 1" ping ping "shot $out/$id.png") || fail "no answer for $id"
  echo "$reply" | grep -q "^$out/$id.png " || fail "no screenshot of $id: $reply"
  cmp -s "$work/bare.png" "$out/$id.png" && fail "$id did not show"
  echo "shot $id"
  prev=$id
done
bridge "set dialog.$prev 0" ping ping > /dev/null
# The import notice with a real reason: a picture that is not there.
reply=$(bridge "import image $work/no-such-picture.png" ping ping ping "shot $out/import-notice.png")
echo "$reply" | grep -q "^$out/import-notice.png " || fail "no screenshot of the import notice: $reply"
cmp -s "$work/bare.png" "$out/import-notice.png" && fail "a failed import said nothing"
bridge "set dialog.import-notice 0" ping ping > /dev/null
bridge "shot $work/after.png" > /dev/null
cmp -s "$work/bare.png" "$work/after.png" || fail "a dialog stayed open after its flag was cleared"

bridge_quit
echo "dialog screenshots in $out"
