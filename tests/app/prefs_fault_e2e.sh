#!/usr/bin/env bash
# Preferences that cannot be written, in the running editor: prefs.ini is a circle of links. The
# start that would record the build says so in a notice naming the file and the cause, and so
# does Preferences > Save; each time the same words once on the console, and the circle stays a
# circle (no file replaces the links).
set -euo pipefail
exe=$1
service=$2
client=$3
. "$(dirname "$0")/../bridge_session.sh"
bridge_session "$exe" "$service" "$client" 'autosave=0'

rm "$work/prefs.ini"
ln -s prefs.loop "$work/prefs.ini"
ln -s prefs.ini "$work/prefs.loop"
words="Couldn't save the preferences to prefs.ini: it is a link, and the links from it lead round in a circle to no file."

bridge_start
wait_control dialog.import-notice.OK
[ "$(grep -cF "[app] $words" "$work/run.log")" = 1 ] || fail "the start did not say once why prefs.ini was not written"
press dialog.import-notice.OK
bridge_frames 2
[ "$(bridge "set dialog.start-screen 0")" = ok ] || fail "the start screen could not be closed"
bridge_frames 2

[ "$(bridge "set dialog.prefs-dialog 1")" = ok ] || fail "Preferences could not be opened"
wait_control dialog.prefs-dialog.Save
press dialog.prefs-dialog.Save
wait_control dialog.import-notice.OK
[ "$(grep -cF "[app] $words" "$work/run.log")" = 2 ] || fail "Preferences > Save did not say why prefs.ini was not written"
[ -L "$work/prefs.ini" ] && [ "$(readlink "$work/prefs.ini")" = prefs.loop ] || fail "the link was replaced"
press dialog.import-notice.OK
bridge_quit
echo "PASS: preferences that cannot be written are told at start and at Preferences > Save, with the cause"
