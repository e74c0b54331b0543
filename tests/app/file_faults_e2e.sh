#!/usr/bin/env bash
# File faults in the running editor, driven through the bridge on a machine without a file-dialog
# program (a PATH that holds none): Ctrl+S on a new film and the Save button of Unsaved Changes
# show a notice naming the program to install, and Unsaved Changes stays open; a pipe named like
# a project is refused with a notice, without waiting on it; a save onto a path where a folder now
# stands says so in the window and leaves the film unsaved; a project opened through a link is
# saved where the link leads and the link stays; an export onto the open project is refused and
# leaves it byte for byte; a quit afterwards ends the editor.
# Every wait is on the editor's own replies; screenshots stay in the folder given as argument 5.
set -euo pipefail
exe=$1
service=$2
client=$3
sample=$4
shots=${5:-}
. "$(dirname "$0")/../bridge_session.sh"
bridge_session "$exe" "$service" "$client" 'autosave=0
whatsnew.build=348'

# A change to the film whatever its layers allow: a sound track imported by path.
python3 -c '
import sys, wave
w = wave.open(sys.argv[1], "wb"); w.setnchannels(1); w.setsampwidth(2); w.setframerate(8000)
w.writeframes(bytes(1600)); w.close()' "$work/tone.wav"
change_film() {
  [[ "$(bridge "import audio $work/tone.wav")" == "ok - imported audio "* ]] || fail "the sound import was not taken"
  wait_field shell.unsaved true
}

# No zenity, no kdialog: the editor's PATH holds nothing.
mkdir -p "$work/nobin"
PATH="$work/nobin" "$work/velmo" --bridge >> "$work/run.log" 2>&1 &
pid=$!
wait_for "the editor to answer on the bridge" bridge_up
bridge_frames 3
[ "$(bridge "set dialog.start-screen 0")" = ok ] || fail "the start screen could not be closed"
bridge_frames 2
change_film

# Ctrl+S on a film never saved asks for a file: the notice names the program to install.
play "k ctrl+s"
wait_control dialog.import-notice.OK
shot no-dialog-program
grep -q "no file dialog program" "$work/run.log" || fail "no console line about the missing dialog program"
[ "$(field shell.unsaved)" = true ] || fail "the film reads as saved"
press dialog.import-notice.OK
bridge_frames 2

# Unsaved Changes' Save: the notice comes over it, and the question stays open behind it.
[ "$(bridge "set dialog.quit-dialog 1")" = ok ] || fail "Unsaved Changes could not be opened"
wait_control dialog.quit-dialog.Save
press dialog.quit-dialog.Save
wait_control dialog.import-notice.OK
shot no-dialog-program-unsaved
press dialog.import-notice.OK
bridge_frames 2
[ -n "$(control dialog.quit-dialog.Cancel)" ] || fail "Unsaved Changes closed as though the film were saved"
press dialog.quit-dialog.Cancel
bridge_frames 2

# A pipe named like a project: Don't Save, then the open is refused at once with a notice.
mkfifo "$work/x.velmo"
[ "$(bridge "open $work/x.velmo")" = "queued - open $work/x.velmo" ] || fail "open was not taken"
wait_control "dialog.quit-dialog.Don't Save"
press "dialog.quit-dialog.Don't Save"
wait_control dialog.import-notice.OK
grep -q "open FAILED -> $work/x.velmo" "$work/run.log" || fail "no FAILED line for the pipe"
shot pipe-refused
press dialog.import-notice.OK

# A project opened by path, whose file is then replaced by a folder: Ctrl+S fails, and says so.
cp "$sample" "$work/film.velmo"
[ "$(bridge "open $work/film.velmo")" = "queued - open $work/film.velmo" ] || fail "open was not taken"
wait_control "dialog.quit-dialog.Don't Save"
press "dialog.quit-dialog.Don't Save"
wait_field shell.unsaved false
grep -q "open ok -> $work/film.velmo" "$work/run.log" || fail "the sample film did not open"
rm "$work/film.velmo"
mkdir "$work/film.velmo"
[ -z "$(control dialog.import-notice.OK)" ] || press dialog.import-notice.OK
change_film
play "k ctrl+s"
wait_control dialog.import-notice.OK
grep -qxF "[app] save FAILED -> $work/film.velmo: a folder of that name is in the way" "$work/run.log" ||
  fail "no FAILED line with its cause for the save"
shot save-failed
[ "$(field shell.unsaved)" = true ] || fail "a failed save left the film marked saved"
press dialog.import-notice.OK

# A project opened through a link (relative, into another folder): Ctrl+S replaces the file the
# link leads to, whole, and the link stays a link.
mkdir -p "$work/films"
cp "$sample" "$work/films/real.velmo"
ln -s films/real.velmo "$work/link.velmo"
before=$(cksum < "$work/films/real.velmo")
[ "$(bridge "open $work/link.velmo")" = "queued - open $work/link.velmo" ] || fail "open was not taken"
wait_control "dialog.quit-dialog.Don't Save"
press "dialog.quit-dialog.Don't Save"
wait_field shell.unsaved false
grep -q "open ok -> $work/link.velmo" "$work/run.log" || fail "the film did not open through the link"
change_film
play "k ctrl+s"
wait_field shell.unsaved false
grep -q "save ok -> $work/link.velmo" "$work/run.log" || fail "no save ok line for the link"
[ -L "$work/link.velmo" ] || fail "the link was replaced by a file"
[ "$(readlink "$work/link.velmo")" = films/real.velmo ] || fail "the link leads elsewhere now"
[ "$(cksum < "$work/films/real.velmo")" != "$before" ] || fail "the file the link leads to kept the old film"
python3 -c '
import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
assert z.testzip() is None and any(n.startswith("audio") for n in z.namelist()), z.namelist()' \
  "$work/films/real.velmo" || fail "the file the link leads to is not the saved film"
! grep -q '\.saving$' <<< "$(ls "$work/films" "$work")" || fail "a temporary was left beside the film"
shot saved-through-link

# File > Export, Animated GIF, onto the open project's own file (named through its link): the
# dialog says before Export that it is the open project and offers no Overwrite (the controls in
# the state do not list it); Export only looks again, the project stays byte for byte and the
# film still reads saved, so Exit asks nothing.
before=$(cksum < "$work/films/real.velmo")
asks() { grep -c '^\[app\] export asks first: ' "$work/run.log" || true; }
asked_before=$(asks)
asked() { [ "$(asks)" -ge $((asked_before + $1)) ]; }
bridge "set dialog.export-dialog 1" > /dev/null
wait_control dialog.export-dialog.Format
press dialog.export-dialog.Format
wait_control dialog.export-dialog.Format.1  # Animated GIF
press dialog.export-dialog.Format.1
press dialog.export-dialog.path
play "k ctrl+a; t $work/link.velmo"
press dialog.export-dialog.Export
wait_for "the export's warning" asked 1
grep -qxF "[app] export asks first: That is the project open in Velmo: an export can't replace it (only File > Save does). Pick another name." "$work/run.log" ||
  fail "the dialog did not say it is the open project: $(grep 'asks first' "$work/run.log" | tail -1)"
bridge_frames 2
[ -z "$(control dialog.export-dialog.Overwrite)" ] || fail "Overwrite is offered beneath the open project's warning"
[ -n "$(control dialog.export-dialog.Export)" ] || fail "no Export beneath the warning: $(bridge state)"
shot export-onto-open-project-asked
press dialog.export-dialog.Export
wait_for "the warning again" asked 2
bridge_frames 2
[ -z "$(control dialog.export-dialog.Overwrite)" ] || fail "Overwrite is offered after looking again"
! grep -q '\[app\] export FAILED\|\[app\] exported' "$work/run.log" || fail "an export ran onto the open project"
[ "$(cksum < "$work/films/real.velmo")" = "$before" ] || fail "the export replaced the open project"
[ "$(field shell.unsaved)" = false ] || fail "the film reads unsaved after the refused export"
! grep -q '\.partial-\|\.saving$' <<< "$(ls "$work/films" "$work")" || fail "the refused export left a temporary"

# A PNG sequence aimed at a file: the warning says a file stands where the frames' folder goes,
# with no Overwrite, and the file stays.
echo mine > "$work/notes.txt"
press dialog.export-dialog.Format
wait_control dialog.export-dialog.Format.0  # PNG sequence
press dialog.export-dialog.Format.0
press dialog.export-dialog.path
play "k ctrl+a; t $work/notes.txt"
press dialog.export-dialog.Export
wait_for "the sequence's warning" asked 3
grep -qxF "[app] export asks first: That is a file, and the frames go into a folder of that name: it can't be written. Pick a folder." "$work/run.log" ||
  fail "the sequence onto a file was not warned of as such: $(grep 'asks first' "$work/run.log" | tail -1)"
bridge_frames 2
[ -z "$(control dialog.export-dialog.Overwrite)" ] || fail "Overwrite is offered beneath a file where a folder goes"
shot export-sequence-onto-a-file-asked
[ "$(cat "$work/notes.txt")" = mine ] || fail "the file the sequence was aimed at changed"
press dialog.export-dialog.Close
bridge_frames 2

bridge_quit
echo "PASS: missing dialog program told, Unsaved Changes kept open, a pipe refused, a failed save told, a save through a link"
