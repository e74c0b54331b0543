#!/usr/bin/env bash
# The dope sheet in the running editor, driven through the bridge. The demo film, saved by the
# autosave after a pen stroke (which leaves the exposures alone), is opened as a project; in its
# timeline a key drag retimes a drawing and a hold drag lengthens one, each saved with Ctrl+S and
# read back from the project file; a click on a key and a cancelled key drag change nothing; the
# sound row's slide is one step, undone in the film and in the saved file.
set -euo pipefail
exe=$1
service=$2
client=$3
. "$(dirname "$0")/../bridge_session.sh"
bridge_session "$exe" "$service" "$client" 'autosave=1
autosave.grace=1
autosave.cool=1
whatsnew.build=348'
# The line layer's first cut as one letter per frame: the cel's name's second letter, "." empty.
line_track() {
  python3 - "$1" <<'PY'
import json, sys, zipfile
p = json.loads(zipfile.ZipFile(sys.argv[1]).read("project.json"))
names = {c["id"]: c["name"] for c in p["cels"]}
cut = p["cuts"][0]
track = cut["tracks"][2] + [-1] * cut["frames"]
print("".join(names[i][-1] if i >= 0 else "." for i in track[:cut["frames"]]))
PY
}

saved() { grep -q '"unsaved": false' <<< "$(bridge state)"; }
save() {
  play "k ctrl+s"
  wait_for "Ctrl+S to save the film" saved
}

# A project to open: the demo film as the autosave writes it after a stroke.
bridge_start --demo
read -r hx hy hw hh <<< "$(state_hole)"
[ "${hw:-0}" -gt 100 ] || fail "no canvas hole in the state: $(bridge state)"
bridge "set tool brush" > /dev/null
play "m $((hx + hw / 3)) $((hy + hh / 3)); d; m $((hx + hw / 2)) $((hy + hh / 2)); u"
autosaved() { [ -s "$work/recover.velmo" ]; }
wait_for "an autosave to be written" autosaved
bridge_quit
cp "$work/recover.velmo" "$work/film.velmo"
rm -f "$work/recover.velmo" "$work/recover.path"
got=$(line_track "$work/film.velmo")
[ "$got" = "11111122222222........" ] || fail "the demo's line track reads $got"

bridge_start "$work/film.velmo"
read -r tx ty tw th < <(bridge rects | sed -n 's/.*"timeline": { "x": \([0-9-]*\), "y": \([0-9-]*\), "w": \([0-9-]*\), "h": \([0-9-]*\) }.*/\1 \2 \3 \4/p')
[ "${th:-0}" -gt 100 ] || fail "no timeline strip: $(bridge rects)"
cells=$((tx + 148)); row=$((ty + 24 + 14 + 22 + 15))  # the top row is the line layer
bridge "shot $work/sheet0.png $tx $ty $tw $th" > /dev/null
# The line layer holds A1 on frames 1-6 and A2 on 7-14: A2's key two frames later.
key=$((cells + 6 * 26 + 13))
play "m $key $row; d; m $((key + 20)) $row; m $((key + 40)) $row; m $((key + 52)) $row; w 2; u"
bridge "shot $work/sheet1.png $tx $ty $tw $th" > /dev/null
cmp -s "$work/sheet0.png" "$work/sheet1.png" && fail "the drag does not show on the timeline"
grep -q '"unsaved": true' <<< "$(bridge state)" || fail "the key drag left no unsaved change"
save
got=$(line_track "$work/film.velmo")
[ "$got" = "11111111222222........" ] || fail "after the key drag the saved line track reads $got"
# A2's hold, now frames 9-14, three frames longer by its end handle.
end=$((cells + 14 * 26 - 3))
play "m $end $row; d; m $((end + 30)) $row; m $((end + 60)) $row; m $((end + 78)) $row; w 2; u"
grep -q '"unsaved": true' <<< "$(bridge state)" || fail "the hold drag left no unsaved change"
save
got=$(line_track "$work/film.velmo")
[ "$got" = "11111111222222222....." ] || fail "after the hold drag the saved line track reads $got"
# A1's key clicked without a move: no step, so the saved film stays saved.
key1=$((cells + 13))
play "m $key1 $row; d; w 2; u"
grep -q '"unsaved": false' <<< "$(bridge state)" || fail "a click on a key that moved nothing changed the film"
# A1's key dragged two frames on and cancelled with the right button: the track is as it was, and
# Ctrl+Z then takes back the hold drag alone.
play "m $key1 $row; d; m $((key1 + 20)) $row; m $((key1 + 40)) $row; m $((key1 + 52)) $row; w 2; d r; u r; u"
grep -q '"unsaved": false' <<< "$(bridge state)" || fail "a cancelled key drag changed the film"
play "k ctrl+z"
save
got=$(line_track "$work/film.velmo")
[ "$got" = "11111111222222........" ] || fail "after a click, a cancelled drag and an undo the saved line track reads $got"

# The sound row, under the three layers and the camera row. Its bar slid two frames right and
# cancelled with the right button moves nothing; slid again with Ctrl+S pressed half way, the
# save waits for the release and keeps the new start, one "Move Sound" step that Ctrl+Z takes
# back in the film and, saved again, in the file.
sound_starts() {
  python3 - "$1" <<'PY'
import json, sys, zipfile
print(" ".join(str(t["offset"]) for t in json.loads(zipfile.ZipFile(sys.argv[1]).read("project.json"))["audio"]))
PY
}
saves_ok() { grep -c '^\[app\] save ok' "$work/run.log" || true; }
[ "$(field audio.starts)" = "[0]" ] || fail "the demo's sound does not start on frame 1: $(field audio.starts)"
srow=$((ty + 24 + 14 + 22 + 4 * 30 + 15))
sx=$((cells + 3 * 26 + 13))
play "m $sx $srow; d; m $((sx + 20)) $srow; m $((sx + 40)) $srow; m $((sx + 52)) $srow; w 2; d r; u r; u"
[ "$(field audio.starts)" = "[0]" ] || fail "a cancelled sound slide moved the sound to $(field audio.starts)"
grep -q '"unsaved": false' <<< "$(bridge state)" || fail "a cancelled sound slide changed the film"
before=$(saves_ok)
play "m $sx $srow; d; m $((sx + 20)) $srow; k ctrl+s; m $((sx + 40)) $srow; m $((sx + 52)) $srow; w 2; u"
more_saves() { [ "$(saves_ok)" -gt "$before" ]; }
wait_for "the save asked for during the sound slide" more_saves
wait_field shell.unsaved false
[ "$(field audio.starts)" = "[2]" ] || fail "the sound slid two frames starts at $(field audio.starts)"
[ "$(field history.undo)" = "Move Sound" ] || fail "the sound slide is not the step to undo: $(field history.undo)"
got=$(sound_starts "$work/film.velmo")
[ "$got" = "2" ] || fail "the save asked for during the slide kept the sound at $got, not where it was let go"
shot sound_slid
play "k ctrl+z"
[ "$(field audio.starts)" = "[0]" ] || fail "Ctrl+Z left the sound at $(field audio.starts)"
save
got=$(sound_starts "$work/film.velmo")
[ "$got" = "0" ] || fail "after Ctrl+Z the saved sound starts at $got"
bridge_quit
echo "PASS: the timeline drawn under the bridge; a key drag and a hold drag saved as expected, a click and a cancel change nothing; a sound slide is one undo step"
