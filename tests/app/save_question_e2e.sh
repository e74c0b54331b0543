#!/usr/bin/env bash
# Opening and saving against other programs. A project named at start that cannot be opened is
# told before the start screen shows, and before the recovery question, never drawn over it. Save over a project another program wrote since the editor
# opened it brings the question ("... was changed by another program since you opened it")
# instead of a silent overwrite: Cancel leaves the film unsaved and the other writer's file as it
# was, Overwrite writes the film. A file deleted meanwhile is just saved. Two editors on one
# project pressing Ctrl+S at one moment: each that reads saved has its own film in the file, and
# the other is asked; so too when the one asked presses Overwrite while the other saves again,
# when three asked press Overwrite at once, and when another editor's Save As takes a new name
# while an editor's Save As dialog for that name is up (held until then). A change of
# the file's permissions or times alone asks nothing; a film kept at a run's end and restored
# after another run saved the project asks, on Ctrl+S and on Save As onto its own name; the
# state tells the notice and the question in their own words. Every wait is on the editor's own replies or the files it writes;
# screenshots stay in the folder given as argument 5.
set -euo pipefail
exe=$1
service=$2
client=$3
sample=$4
shots=${5:-}
. "$(dirname "$0")/../bridge_session.sh"
bridge_session "$exe" "$service" "$client" 'autosave=0
whatsnew.build=348'
pid_b="" pid_c=""
trap 'for p in "$pid_b" "$pid_c"; do [ -n "$p" ] && kill -9 "$p" 2>/dev/null; done; bridge_cleanup' EXIT

saves_logged() { grep -c "save ok -> $work/film.velmo" "$work/run.log" || true; }
# The notice or the question in front, as the state tells it: "id|title|button,button,..."; "null"
# while none shows.
words() {
  bridge state | python3 -c '
import json, sys
w = json.load(sys.stdin)["chrome"][sys.argv[1]]
print("|".join([w["id"], w["title"], ",".join(w["buttons"])]) if w else "null")' "$1"
}
# A change to the film whatever its layers allow: a sound track imported by path.
python3 -c '
import sys, wave
w = wave.open(sys.argv[1], "wb"); w.setnchannels(1); w.setsampwidth(2); w.setframerate(8000)
w.writeframes(bytes(1600)); w.close()' "$work/tone.wav"
change_film() {
  local tracks
  tracks=$(field audio.tracks)
  [[ "$(bridge "import audio $work/tone.wav")" == "ok - imported audio "* ]] || fail "the sound import was not taken"
  # The film counts as changed once the track has landed, not only once it is unsaved.
  wait_field audio.tracks $((tracks + 1))
  wait_field shell.unsaved true
}

# Whether the editor reads unsaved and whether it asks, as two words, from one look at its state.
save_state() {
  bridge state | python3 -c '
import json, sys
s = json.load(sys.stdin)
asks = s["chrome"]["controls"].get("dialog.changed-on-disk.Overwrite") is not None
print(json.dumps(s["shell"]["unsaved"]), json.dumps(asks))'
}
# Each editor is done once it reads saved or shows the question; the file is read once both are.
done_saving() { [ "$(save_state)" != "true false" ]; }

# A project named at start that cannot be opened, with a crashed run's snapshot waiting: the
# notice is told first and alone, without speaking of a film the user had open, then the recovery
# question, and the start screen follows once both are answered.
cp "$sample" "$work/recover.velmo"
echo "$work/crashed.velmo" > "$work/recover.path"
bridge_start "$work/missing.velmo"
wait_control dialog.import-notice.OK
[ "$(field chrome.startScreen)" = false ] || fail "the start screen came up over the notice"
[ "$(words notice)" = "import-notice|Open|OK" ] || fail "the state tells the notice as $(words notice)"
[ "$(field chrome.notice.text)" = "Couldn't open missing.velmo: the file can't be found - it may have been moved, renamed or deleted." ] ||
  fail "the state tells the notice's words as $(field chrome.notice.text)"
[ "$(field chrome.question)" = null ] || fail "the state tells a question beside the notice: $(field chrome.question)"
[ -z "$(control dialog.recover-dialog.Restore)" ] || fail "the recovery question is drawn with the notice over it"
shot start-argument-failed
press dialog.import-notice.OK
wait_control dialog.recover-dialog.Restore
[ -z "$(control dialog.import-notice.OK)" ] || fail "the notice stayed with the recovery question"
shot start-recovery-after-notice
press dialog.recover-dialog.Discard
wait_field chrome.startScreen true
[ ! -e "$work/recover-pending.velmo" ] || fail "Discard left the snapshot"
bridge_quit

cp "$sample" "$work/film.velmo"
bridge_start "$work/film.velmo"
wait_field shell.unsaved false
grep -q "open ok -> $work/film.velmo" "$work/run.log" || fail "the sample film did not open"
# The sample comes from an earlier writer: what its open changed is told first.
[ -z "$(control dialog.import-notice.OK)" ] || press dialog.import-notice.OK

# Another writer: a different project renamed over the file, as another run's save does.
python3 -c '
import sys, zipfile
zipfile.ZipFile(sys.argv[1], "w").writestr("project.json", "{\"app\": \"velmo\", \"written\": \"elsewhere\"}")' \
  "$work/other.velmo"
mv "$work/other.velmo" "$work/film.velmo"
cp "$work/film.velmo" "$work/theirs.velmo"

change_film
play "k ctrl+s"
wait_control dialog.changed-on-disk.Overwrite
for button in "Save As..." Cancel; do
  [ -n "$(control "dialog.changed-on-disk.$button")" ] || fail "the question has no $button button"
done
shot changed-on-disk
[ "$(saves_logged)" = 0 ] || fail "the editor saved before the question was answered"

# Cancel: the film stays unsaved, and the other writer's file stays as it wrote it.
press dialog.changed-on-disk.Cancel
bridge_frames 3
[ -z "$(control dialog.changed-on-disk.Cancel)" ] || fail "Cancel left the question open"
[ "$(field shell.unsaved)" = true ] || fail "the film reads as saved after Cancel"
cmp -s "$work/film.velmo" "$work/theirs.velmo" || fail "Cancel wrote over the other writer's file"

# Asked again, Overwrite: the film is written over it and counts as saved.
play "k ctrl+s"
wait_control dialog.changed-on-disk.Overwrite
press dialog.changed-on-disk.Overwrite
wait_field shell.unsaved false
[ "$(saves_logged)" = 1 ] || fail "Overwrite did not save once"
cmp -s "$work/film.velmo" "$work/theirs.velmo" && fail "Overwrite left the other writer's file"
grep -q "audio/" <<< "$(unzip -l "$work/film.velmo")" || fail "the file written holds not the film on screen"

# Its own save asks nothing the next time; nor does a file deleted since.
change_film
play "k ctrl+s"
wait_field shell.unsaved false
rm "$work/film.velmo"
change_film
play "k ctrl+s"
wait_field shell.unsaved false
[ -s "$work/film.velmo" ] || fail "the deleted file was not written again"
[ "$(saves_logged)" = 3 ] || fail "the saves after Overwrite were not all logged"

# A change of the file's permissions or times alone (a backup tool, a touch) asks nothing: the
# film in it is the one this editor wrote.
for meanwhile in "chmod 600" touch; do
  $meanwhile "$work/film.velmo"
  change_film
  play "k ctrl+s"
  wait_for "the editor to save or ask after $meanwhile" done_saving
  [ "$(save_state)" = "false false" ] || fail "after $meanwhile alone the editor reads $(save_state) (unsaved, asked)"
done

# Two editors on the project, each with a change of its own: a sound track long enough that the
# two saves are often under way together (the file is written and flushed while the other's
# lands). Whichever lands first, the other is asked, at its first look or at its move: what is
# checked does not depend on how the two interleave.
sock_a=$sock pid_a=$pid sock_b="$work/b.sock"
use() { local s="sock_$1" p="pid_$1"; sock=${!s}; pid=${!p}; }
VELMO_BRIDGE_SOCKET=$sock_b "$work/velmo" --bridge "$work/film.velmo" >> "$work/b.log" 2>&1 &
pid_b=$!
use b
wait_for "the second editor to answer on the bridge" bridge_up
b_opened() { grep -q "open ok -> $work/film.velmo" "$work/b.log"; }
wait_for "the second editor to open the project" b_opened
bridge_frames 3
frames_a=300000 frames_b=330000
for e in a b; do
  python3 -c '
import sys, wave
w = wave.open(sys.argv[1], "wb"); w.setnchannels(2); w.setsampwidth(2); w.setframerate(48000)
w.writeframes(bytes(4 * int(sys.argv[2]))); w.close()' "$work/long_$e.wav" "$((frames_$e))"
  use $e
  tracks=$(field audio.tracks)
  [[ "$(bridge "import audio $work/long_$e.wav")" == "ok - imported audio "* ]] || fail "editor $e did not take its sound"
  wait_field audio.tracks $((tracks + 1))
  wait_field shell.unsaved true
done
entry="audio/$(printf %04d "$tracks").wav"
# Both strokes sent at once, each editor's by a client of its own.
senders=()
for e in a b; do
  use $e
  bridge "hand k ctrl+s" > /dev/null &
  senders+=($!)
done
wait "${senders[@]}"
for e in a b; do
  use $e
  wait_for "editor $e to save or ask" done_saving
done
# The entry of the new track is as long as the sound (and a header) of the editor whose film
# the file holds.
holder=$(python3 -c '
import sys, zipfile
size = zipfile.ZipFile(sys.argv[1]).getinfo(sys.argv[2]).file_size
near = [e for e, frames in (("a", sys.argv[3]), ("b", sys.argv[4])) if abs(size - 4 * int(frames)) < 4096]
print(near[0] if near else "neither")' "$work/film.velmo" "$entry" "$frames_a" "$frames_b")
saved=0
for e in a b; do
  use $e
  case "$(save_state)" in
    "false false")
      saved=$((saved + 1))
      [ "$holder" = $e ] || fail "editor $e reads saved, but the file holds the film of $holder" ;;
    "true true") shot changed-on-disk-at-once ;;
    *) fail "editor $e reads $(save_state) (unsaved, asked)" ;;
  esac
done
[ "$saved" = 1 ] || fail "$saved editors read saved, not one"

# Rounds of saves at one moment. Each editor in a round first takes a sound of a length no other
# film holds (frames below), so the file tells whose film it holds.
new_sound() {
  use "$1"
  python3 -c '
import sys, wave
w = wave.open(sys.argv[1], "wb"); w.setnchannels(2); w.setsampwidth(2); w.setframerate(48000)
w.writeframes(bytes(4 * int(sys.argv[2]))); w.close()' "$work/sound_$2.wav" "$2"
  local tracks
  tracks=$(field audio.tracks)
  [[ "$(bridge "import audio $work/sound_$2.wav")" == "ok - imported audio "* ]] || fail "editor $1 did not take its sound"
  wait_field audio.tracks $((tracks + 1))
  wait_field shell.unsaved true
}
# judge <label> <file> <editor:frames>...: once every editor has saved or asked, the one that reads
# saved is the one whose film the file holds, and every other is asked.
judge() {
  local label=$1 file=$2 e
  shift 2
  for e in "$@"; do
    use "${e%%:*}"
    wait_for "editor ${e%%:*} to save or ask ($label)" done_saving
  done
  holder=$(python3 -c '
import sys, zipfile
sizes = [i.file_size for i in zipfile.ZipFile(sys.argv[1]).infolist() if i.filename.startswith("audio/")]
near = [a.split(":")[0] for a in sys.argv[2:] if any(abs(s - 4 * int(a.split(":")[1])) < 4096 for s in sizes)]
print(near[0] if len(near) == 1 else "neither")' "$file" "$@")
  saved=0
  for e in "$@"; do
    use "${e%%:*}"
    case "$(save_state)" in
      "false false")
        saved=$((saved + 1))
        [ "$holder" = "${e%%:*}" ] || fail "$label: editor ${e%%:*} reads saved, but the file holds the film of $holder" ;;
      "true true") ;;
      *) fail "$label: editor ${e%%:*} reads $(save_state) (unsaved, asked)" ;;
    esac
  done
  [ "$saved" = 1 ] || fail "$label: $saved editors read saved, not one"
}
# at_once <editor:bridge command>...: sends each editor its command, all at one moment.
at_once() {
  local senders=() e
  for e in "$@"; do
    use "${e%%:*}"
    bridge "${e#*:}" > /dev/null &
    senders+=($!)
  done
  wait "${senders[@]}"
}
# overwrite_click <editor>: the hand steps that press the question's Overwrite.
overwrite_click() {
  use "$1"
  local x y
  read -r x y <<< "$(control dialog.changed-on-disk.Overwrite)"
  [ -n "$x" ] || fail "editor $1 shows no question"
  echo "hand m $x $y; d; u"
}

# The editor that was asked presses Overwrite while the other saves a change of its own: Overwrite
# replaces only the file the question was about.
winner=$holder
loser=$([ "$holder" = a ] && echo b || echo a)
new_sound "$winner" 310000
at_once "$loser:$(overwrite_click "$loser")" "$winner:hand k ctrl+s"
judge "Overwrite against a new save" "$work/film.velmo" "$loser:$((frames_$loser))" "$winner:310000"

# Three editors asked about another program's file press Overwrite at one moment: the first to
# land replaces the file the question showed, and the other two, finding its film there instead,
# are asked again.
for e in a b; do
  use $e
  [ -z "$(control dialog.changed-on-disk.Cancel)" ] || press dialog.changed-on-disk.Cancel
done
sock_c="$work/c.sock"
VELMO_BRIDGE_SOCKET=$sock_c "$work/velmo" --bridge "$work/film.velmo" >> "$work/c.log" 2>&1 &
pid_c=$!
use c
wait_for "the third editor to answer on the bridge" bridge_up
c_opened() { grep -q "open ok -> $work/film.velmo" "$work/c.log"; }
wait_for "the third editor to open the project" c_opened
new_sound a 520000
new_sound b 540000
new_sound c 560000
python3 -c '
import sys, zipfile
zipfile.ZipFile(sys.argv[1], "w").writestr("project.json", "{\"app\": \"velmo\", \"written\": \"by a third\"}")' \
  "$work/other.velmo"
mv "$work/other.velmo" "$work/film.velmo"
at_once "a:hand k ctrl+s" "b:hand k ctrl+s" "c:hand k ctrl+s"
for e in a b c; do
  use $e
  wait_control dialog.changed-on-disk.Overwrite
done
at_once "a:$(overwrite_click a)" "b:$(overwrite_click b)" "c:$(overwrite_click c)"
judge "three Overwrites at once" "$work/film.velmo" a:520000 b:540000 c:560000
use c
[ -z "$(control dialog.changed-on-disk.Cancel)" ] || press dialog.changed-on-disk.Cancel
bridge_quit
pid_c=""

# Two editors Save As onto one new name: editor b's save lands there after editor a's dialog
# opened and before a looks at its answer (a's dialog program holds the answer until then). a does
# not write over b's film: it asks about the name, in the question's own words, and b reads saved
# with its film in the file.
for e in a b; do
  use $e
  [ -z "$(control dialog.changed-on-disk.Cancel)" ] || press dialog.changed-on-disk.Cancel
done
# The dialog program answers the new name. The one started while "hold-dialog" is there tells
# "dialog-held" once a file written from then on is stamped after it started, and answers only
# once "release-dialog" is there.
cat > "$work/opener/zenity" <<FAKE
#!/bin/sh
if mv "$work/hold-dialog" "$work/holding" 2>/dev/null; then
  python3 - "$work" "$E2E_WAIT" <<'HOLD' || exit 1
import os, sys, time
work, bound = sys.argv[1], int(sys.argv[2])
started = time.time_ns()
probe = os.path.join(work, "clock-probe")
while True:
    with open(probe, "w") as f:
        f.write("tick")
    stamped = os.stat(probe).st_ctime_ns
    os.remove(probe)
    if stamped > started:
        break
open(os.path.join(work, "dialog-held"), "w").close()
deadline = time.monotonic() + bound
while not os.path.exists(os.path.join(work, "release-dialog")) and time.monotonic() < deadline:
    time.sleep(0.05)
HOLD
fi
echo "$work/new.velmo"
FAKE
chmod 755 "$work/opener/zenity"
new_sound a 480000
new_sound b 500000
: > "$work/hold-dialog"
use a
bridge "hand k ctrl+shift+s" > /dev/null
dialog_held() { [ -e "$work/dialog-held" ]; }
wait_for "editor a's Save As dialog to open" dialog_held
use b
bridge "hand k ctrl+shift+s" > /dev/null
wait_for "editor b to save or ask" done_saving
[ "$(save_state)" = "false false" ] || fail "editor b's Save As onto a new name reads $(save_state) (unsaved, asked)"
: > "$work/release-dialog"
judge "two Save As onto one new name" "$work/new.velmo" a:480000 b:500000
use a
[ "$(save_state)" = "true true" ] || fail "editor a, whose dialog opened before b took the name, reads $(save_state) (unsaved, asked)"
[ "$(words question)" = "changed-on-disk|Save|Overwrite,Save As...,Cancel" ] ||
  fail "the state tells the question about the new name as $(words question)"
[ "$(field chrome.question.text)" = "new.velmo was changed by another program since you opened it.
Overwrite replaces what it wrote with the film on screen." ] ||
  fail "the state tells the question's words about the new name as $(field chrome.question.text)"
grep -q "save ok -> $work/new.velmo" "$work/run.log" && fail "editor a logged a save onto the name b took"
rm "$work/opener/zenity"
use $([ "$holder" = a ] && echo b || echo a)
shot save-as-changed-on-disk

for e in a b; do
  use $e
  [ -z "$(control dialog.changed-on-disk.Cancel)" ] || press dialog.changed-on-disk.Cancel
  bridge_quit
done
pid_b=""

# A run's unsaved film is kept at its end, and another run saves the project since: the kept
# film, restored, asks before its save writes over that.
rm -f "$work"/recover*
sock=$sock_a
bridge_start "$work/film.velmo"
wait_field shell.unsaved false
change_film
bridge_quit
[ -s "$work/recover.velmo" ] || fail "the run's end kept no snapshot of its unsaved film"
bridge_start "$work/film.velmo"
wait_field shell.unsaved false
change_film
play "k ctrl+s"
wait_field shell.unsaved false
cp "$work/film.velmo" "$work/second-run.velmo"
bridge_quit
bridge_start
wait_control dialog.recover-dialog.Restore
press dialog.recover-dialog.Restore
wait_field shell.unsaved true
play "k ctrl+s"
wait_for "the restored film's save to save or ask" done_saving
[ "$(save_state)" = "true true" ] || fail "the restored film's save reads $(save_state) (unsaved, asked), not asked"
cmp -s "$work/film.velmo" "$work/second-run.velmo" || fail "the restored film was written over the other run's save"
shot restored-changed-on-disk
press dialog.changed-on-disk.Cancel
bridge_quit

# Save As onto the project's own name after a restore, another run having saved the project since
# the snapshot: the file dialog agreeing to replace the file is no leave to write over that run's
# save unseen. The same question comes, in the words the state reports, and Overwrite then saves.
rm -f "$work"/recover*
bridge_start "$work/film.velmo"
wait_field shell.unsaved false
change_film
bridge_quit
[ -s "$work/recover.velmo" ] || fail "the run's end kept no snapshot of its unsaved film"
bridge_start "$work/film.velmo"
wait_field shell.unsaved false
change_film
play "k ctrl+s"
wait_field shell.unsaved false
cp "$work/film.velmo" "$work/second-run.velmo"
bridge_quit
printf '#!/bin/sh\necho "%s"\n' "$work/film.velmo" > "$work/opener/zenity"
chmod 755 "$work/opener/zenity"
bridge_start
wait_control dialog.recover-dialog.Restore
[ "$(words question)" = "recover-dialog|Recovered Work|Restore,Discard,Not Now" ] ||
  fail "the state tells the recovery question as $(words question)"
press dialog.recover-dialog.Restore
wait_field shell.unsaved true
play "k ctrl+shift+s"
wait_for "the restored film's Save As to save or ask" done_saving
[ "$(save_state)" = "true true" ] ||
  fail "the restored film's Save As onto its own name reads $(save_state) (unsaved, asked), not asked"
cmp -s "$work/film.velmo" "$work/second-run.velmo" || fail "Save As wrote the restored film over the other run's save"
[ "$(words question)" = "changed-on-disk|Save|Overwrite,Save As...,Cancel" ] ||
  fail "the state tells the question as $(words question)"
[ "$(field chrome.question.text)" = "film.velmo was changed by another program since you opened it.
Overwrite replaces what it wrote with the film on screen." ] || fail "the state tells the question's words as $(field chrome.question.text)"
[ "$(field chrome.notice)" = null ] || fail "the state tells a notice beside the question: $(field chrome.notice)"
shot restored-save-as-changed-on-disk
press dialog.changed-on-disk.Overwrite
wait_field shell.unsaved false
[ "$(field chrome.question)" = null ] || fail "the state still tells a question after Overwrite: $(field chrome.question)"
cmp -s "$work/film.velmo" "$work/second-run.velmo" && fail "Overwrite left the other run's save"
rm "$work/opener/zenity"
bridge_quit
echo "PASS: a save over another writer's file asks, in turn, at one moment, after Overwrite or Save As, and after a restore (Ctrl+S or Save As onto its own name); Cancel keeps the film unsaved, Overwrite saves; a chmod or touch alone asks nothing"
