#!/usr/bin/env bash
# What a refusal names, through the running editor: a project that cannot be opened is told on
# the console with the cause its notice shows; a shot to a path with blanks is written; Save As
# onto a name that ends in a separator ("walk/", "walk.velmo/", answered by a stand-in dialog
# program on the PATH) is refused with a notice naming what was typed; a close request while the
# start screen is up over unsaved work brings Unsaved Changes in front at once; and
# `--screenshot X.VELMO` opens the project named in capitals and writes the picture beside it.
# Every wait is on the editor's own replies or the files it writes; screenshots stay in the
# folder given as argument 5.
set -euo pipefail
exe=$1
service=$2
client=$3
sample=$4
shots=${5:-}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../bridge_session.sh"
bridge_session "$exe" "$service" "$client" 'autosave=0
whatsnew.build=348'

logged() { grep -qxF -- "$1" "$work/run.log"; }
close_notice() {
  [ "$(bridge "set dialog.import-notice 0")" = ok ] || fail "the notice could not be closed"
  wait_field chrome.notice null
}

# The stand-in dialog program answers every question with the name in $work/answer.
mkdir -p "$work/bin"
printf '#!/bin/sh\ncat "%s/answer"\n' "$work" > "$work/bin/zenity"
chmod +x "$work/bin/zenity"
export PATH="$work/bin:$PATH"

bridge_start
[ "$(bridge "set dialog.start-screen 0")" = ok ] || fail "the start screen could not be closed"
wait_field chrome.startScreen false

# A project that is not there: the console line names the cause the notice shows.
missing="$work/no such film.velmo"
[ "$(bridge "open $missing")" = "queued - open $missing" ] || fail "open was not taken"
wait_field chrome.notice.title Open
cause="the file can't be found - it may have been moved, renamed or deleted"
logged "[app] open FAILED -> $missing: $cause" || fail "the console line does not name the cause"
[[ "$(field chrome.notice.text)" == *"$cause"* ]] || fail "the notice says '$(field chrome.notice.text)'"
close_notice

# A shot to a path with blanks, bare and in quotes.
for form in "$work/a shot.png" "'$work/a quoted shot.png'"; do
  path=${form//\'/}
  reply=$(bridge "shot $form")
  [[ "$reply" == "$path "*x* ]] || fail "shot $form answered: $reply"
  [ -s "$path" ] || fail "shot $form wrote nothing at $path"
done

# Save As onto names that end in a separator: refused, and named as typed.
change_film_by_sound
for typed in "walk/" "walk.velmo/"; do
  printf '%s\n' "$work/$typed" > "$work/answer"
  play "k ctrl+shift+s"
  wait_field chrome.notice.title Save
  why="the name ends in a separator, so it names a folder, not a file"
  notice=$(field chrome.notice.text)
  [[ "$notice" == "Couldn't save $typed: $why."* ]] || fail "Save As onto $typed: the notice says '$notice'"
  logged "[app] save FAILED -> $work/$typed: $why" || fail "Save As onto $typed: no FAILED line with its cause"
  [ ! -e "$work/$typed" ] || fail "Save As onto $typed wrote something there"
  [ "$(field shell.unsaved)" = true ] || fail "a refused save left the film marked saved"
  shot "save-as-${typed%%/*}"
  close_notice
done

# A close request while the start screen is up over unsaved work: the question is in front at once.
[ "$(bridge "set dialog.start-screen 1")" = ok ] || fail "the start screen could not be opened"
wait_field chrome.startScreen true
python3 "$here/close_request.py" "$pid" || fail "no window of the editor took the close request"
wait_control dialog.quit-dialog.Cancel
[ "$(field chrome.startScreen)" = false ] || fail "the start screen is still up over the question"
[ "$(bridge rects | grep -c '"dialogId": "quit-dialog"')" = 1 ] || fail "the question is not in front: $(bridge rects)"
shot close-over-start-screen
press dialog.quit-dialog.Cancel
wait_field chrome.notice null
[ "$(bridge ping)" = ok ] || fail "Cancel did not keep the editor running"
[ "$(field shell.unsaved)" = true ] || fail "the film reads saved after Cancel"
bridge_quit

# A project named in capitals is the project to open, not the picture's path.
cp "$sample" "$work/X.VELMO"
before=$(cksum < "$work/X.VELMO")
(cd "$work" && ./velmo --screenshot X.VELMO >> run.log 2>&1) || fail "--screenshot X.VELMO exited with $?"
logged "[app] open ok -> X.VELMO" || fail "--screenshot X.VELMO did not open the project"
[ -s "$work/velmo_ui.png" ] || fail "--screenshot X.VELMO wrote no velmo_ui.png"
[ "$(cksum < "$work/X.VELMO")" = "$before" ] || fail "--screenshot X.VELMO changed the project"
echo "PASS: an open, a save and a shot named what they were given; the question came in front of the start screen"
