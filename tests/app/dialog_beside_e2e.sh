#!/usr/bin/env bash
# A file dialog program up beside the window: the editor goes on drawing frames and answering the
# bridge while it waits, shows "Choose a File" with a Cancel meanwhile, and takes the answer when
# it comes. The dialog program is a stand-in on the PATH that says it is up (a file) and answers
# once the test lets it (another file), so every wait is on a file or a reply, each bounded.
# Cancel ends the program; a quit while one is up ends the editor all the same.
set -euo pipefail
exe=$1
service=$2
client=$3
shots=${4:-}
. "$(dirname "$0")/../bridge_session.sh"
bridge_session "$exe" "$service" "$client" 'autosave=0
whatsnew.build=348'

python3 -c '
import sys, wave
w = wave.open(sys.argv[1], "wb"); w.setnchannels(1); w.setsampwidth(2); w.setframerate(8000)
w.writeframes(bytes(1600)); w.close()' "$work/tone.wav"
change_film() {
  [[ "$(bridge "import audio $work/tone.wav")" == "ok - imported audio "* ]] || fail "the sound import was not taken"
  wait_field shell.unsaved true
}
dialog_up() { [ -e "$work/dialog-up" ]; }
project_written() { [ -s "$work/walk.velmo" ]; }
starts() { wc -l < "$work/starts" 2>/dev/null || echo 0; }

# The stand-in dialog program: zenity as far as the editor can tell.
mkdir -p "$work/bin"
cat > "$work/bin/zenity" <<FAKE
#!/bin/sh
PATH=/usr/bin:/bin
echo "\$*" >> "$work/starts"
touch "$work/dialog-up"
n=0
while [ ! -e "$work/go" ] && [ \$n -lt 4800 ]; do sleep 0.05; n=\$((n + 1)); done
rm -f "$work/go" "$work/dialog-up"
echo "$work/walk.velmo"
FAKE
chmod +x "$work/bin/zenity"
export PATH="$work/bin:$PATH"

bridge_start
[ "$(bridge "set dialog.start-screen 0")" = ok ] || fail "the start screen could not be closed"
bridge_frames 2
change_film

# Save As: the program comes up, and the editor goes on answering and drawing meanwhile.
bridge "hand k ctrl+shift+s" > /dev/null
wait_for "the dialog program to come up" dialog_up
[ "$(bridge ping)" = ok ] || fail "the editor did not answer ping while the dialog was up"
bridge_frames 3
wait_control dialog.file-dialog.Cancel
shot choose-a-file
# Another request meanwhile (the modal card keeps shortcuts away; the bridge's Open does not ask
# for a file) starts no second program.
play "k ctrl+o"
[ "$(starts)" = 1 ] || fail "a second dialog program was started beside the first"
[ "$(field shell.unsaved)" = true ] || fail "the film was saved before a path was chosen"

touch "$work/go"
wait_for "the project to be written" project_written
wait_field shell.unsaved false
grep -q "save ok -> $work/walk.velmo" "$work/run.log" || fail "the log does not say the save went through"
[ -z "$(control dialog.file-dialog.Cancel)" ] || fail "Choose a File stayed up after the answer"
[ "$(starts)" = 1 ] || fail "the dialog program was started more than once"

# Cancel in the window ends the program: nothing is saved, and the film stays unsaved.
change_film
bridge "hand k ctrl+shift+s" > /dev/null
wait_for "the dialog program to come up again" dialog_up
wait_control dialog.file-dialog.Cancel
press dialog.file-dialog.Cancel
bridge_frames 3
[ -z "$(control dialog.file-dialog.Cancel)" ] || fail "Cancel left Choose a File up"
[ "$(field shell.unsaved)" = true ] || fail "the film reads as saved after Cancel"
[ "$(grep -c "save ok" "$work/run.log")" = 1 ] || fail "Cancel saved the film"

# A quit while a dialog program is up ends the editor; the program goes with it.
rm -f "$work/dialog-up"
bridge "hand k ctrl+shift+s" > /dev/null
wait_for "the dialog program to come up a third time" dialog_up
bridge_quit
echo "PASS: the editor answers and draws while a dialog program is up; its answer, Cancel and a quit"
