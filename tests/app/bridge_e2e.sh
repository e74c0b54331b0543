#!/usr/bin/env bash
# The running editor driven through the bridge, end to end: a copy of the program in a private
# folder of its own (its data folder) with the socket service beside it, started with --bridge
# on a small film, answered through the bridge client (the program the walks poll with, and
# scripts/velmo-bridge, the one people use, for the replies they share): ping, rects, set frame, a stroke drawn
# with hand steps, state, undo, the stroke again and a save whose cel must hold exactly what the
# same samples draw through the Editor (checked by the app tests' BridgeEndToEnd cases), a bug
# report carrying the saved film, an oversized request refused whole, quit with unsaved work,
# which keeps the recovery files, and a socket path in a folder others may write to, refused.
set -euo pipefail
exe=$1
service=$2
client=$3
checker=$4
script_client=$5
. "$(dirname "$0")/../bridge_session.sh"
bridge_session "$exe" "$service" "$client" 'autosave=1
autosave.grace=1
autosave.cool=1
whatsnew.build=348'

# Nobody serves yet: both clients say so with 1.
set +e; bridge ping > /dev/null 2>&1; rc=$?; set -e
[ "$rc" = 1 ] || fail "the client answered $rc without an editor"
set +e; "$script_client" --socket "$sock" ping > /dev/null 2>&1; rc=$?; set -e
[ "$rc" = 1 ] || fail "scripts/velmo-bridge answered $rc without an editor"

film="$work/film.velmo"
VELMO_E2E_WRITE_SEED="$film" "$checker" --gtest_filter=BridgeEndToEnd.WritesTheFilmTheEditorOpens \
  > "$work/seed.log" 2>&1 || { cat "$work/seed.log"; echo "FAIL: the film could not be written"; exit 1; }
cp "$film" "$work/seed.velmo"

# No Desktop in this home: a bug report lands in the data folder.
export HOME="$work/home"
mkdir -p "$HOME"
# Smaller than the screen, so F11 below asks for a size nobody grants (no window manager here).
bridge_start "$film" --size 1200x800
[ "$(stat -c %a "$sock")" = 600 ] || fail "the socket is not private: $(stat -c %a "$sock")"
grep -q "^\[bridge\] sockbridge up on $sock\$" "$work/velmo-bridge.txt" || fail "the log does not name the endpoint"

[ "$(bridge ping)" = ok ] || fail "no answer to ping"
[ "$("$script_client" --socket "$sock" ping)" = ok ] || fail "no answer to scripts/velmo-bridge's ping"

# Thirty clients at once, faster than any frame accepts them: every one is answered. First
# thirty connections made in one go by one process, then thirty of the clients side by side.
python3 - "$sock" <<'PY' || fail "a burst of 30 connections was not answered whole"
import socket, sys
clients = []
for i in range(30):
    s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    s.setblocking(False)
    try:
        s.connect(sys.argv[1])
    except BlockingIOError:
        sys.exit("connection %d of 30 refused: the backlog is full" % (i + 1))
    clients.append(s)
for s in clients:
    s.setblocking(True)
    s.settimeout(240)
    s.sendall(b"ping\n")
for i, s in enumerate(clients):
    reply = b""
    while True:
        chunk = s.recv(64)
        if not chunk:
            break
        reply += chunk
    if reply != b"ok\n":
        sys.exit("connection %d got %r" % (i + 1, reply))
PY
burst=()
for i in $(seq 30); do
  "$script_client" --socket "$sock" ping > "$work/burst.$i" 2>&1 &
  burst+=($!)
done
for b in "${burst[@]}"; do wait "$b" || true; done
for i in $(seq 30); do
  [ "$(cat "$work/burst.$i")" = ok ] || fail "ping $i of 30 parallel ones got: $(cat "$work/burst.$i")"
done
[ "$("$script_client" --socket "$sock" "set frame" 2>&1)" = "$(bridge "set frame" 2>&1)" ] ||
  fail "the two clients got different replies to a faulty command"
front=$(bridge front)
case "$front" in "ok - foreground" | "asked, but windows kept focus where it was") ;; *) fail "front answered '$front'" ;; esac
state=$(bridge state)
# One line per field, the plug-in list (here the service itself) included.
echo "$state" | grep -qv '^\({\|}\|  "[A-Za-z]*": .*\)$' && fail "a state line that is no field: $state"
echo "$state" | grep -q '^  "plugins": \[ *"sockbridge" *\]$' || fail "the plug-ins are not one line: $state"
echo "$state" | grep -q '"unsaved": false' || fail "a film just opened has unsaved changes"
echo "$state" | grep -q '"doc": { "w": 320, "h": 240, "frames": 8, ' || fail "not the film opened: $state"

# The chrome's strips in order, the canvas hole the same as the state's. The two replies come
# from different frames, so they are compared once the layout holds still: the state's hole the
# same before and after the rects were read.
rects_hole() {
  echo "$rects" | sed -n 's/^  "hole": { "x": \([0-9-]*\), "y": \([0-9-]*\), "w": \([0-9-]*\), "h": \([0-9-]*\) }$/\1 \2 \3 \4/p'
}
hole=""
for _ in $(seq 30); do
  before=$(state_hole)
  rects=$(bridge rects)
  after=$(state_hole)
  [ -n "$before" ] && [ "$before" = "$after" ] && { hole=$before; break; }
  bridge_frames 1
done
[ -n "$hole" ] || fail "the layout never held still over 30 frames: $(bridge state)"
names=$(echo "$rects" | sed -n 's/^  "\([A-Za-z]*\)": {.*/\1/p' | tr '\n' ' ')
[ "$names" = "menu toolbar dockLeft dockRight timeline layerNames transport hole " ] || fail "rects: $rects"
[ "$(rects_hole)" = "$hole" ] || fail "the rects' hole is not the state's ($hole): $rects"
read -r hx hy hw hh <<< "$hole"
[ "${hw:-0}" -gt 100 ] || fail "no canvas hole in the state: $hole"
x0=$((hx + hw / 4)); y0=$((hy + hh / 3)); x1=$((hx + hw / 2)); y1=$((hy + hh / 2))

[ "$(bridge "set frame 8")" = "error: frame out of range" ] || fail "frame 8 of 8 was taken"
[ "$(bridge "set frame 3")" = ok ] || fail "set frame 3 was refused"
grep -q '"playhead": { "frame": 3, ' <<< "$(bridge state)" || fail "the playhead is not on frame 3"

crop="$hx $hy $hw $hh"
bridge "shot $work/before.png $crop" > /dev/null
# A shot into a FIFO nobody reads is refused at once, and the editor answers on.
mkfifo "$work/fifo.png"
reply=$(bridge "shot $work/fifo.png")
[ "$reply" = "error: $work/fifo.png is not a regular file - shot writes a new file or over one" ] ||
  fail "a shot into a FIFO answered '$reply'"
[ "$(bridge ping)" = ok ] || fail "no answer after a shot into a FIFO"
bridge "set tool brush" > /dev/null
xm=$(((x0 + x1) / 2)); ym=$(((y0 + y1) / 2))
draw() {
  reply=$(bridge "hand m $x0 $y0; d; m $xm $ym; m $x1 $y1; u")
  [ "$reply" = "queued 5" ] || fail "hand answered '$reply'"
  bridge_settle
}
draw
after=$(bridge state)
echo "$after" | grep -q '"unsaved": true' || fail "the stroke left no unsaved change: $after"
held=$(echo "$after" | sed -n 's/.*"undoHeld": \([0-9]*\).*/\1/p')
[ "${held:-0}" -gt 0 ] || fail "the stroke left no undo step"
bridge "shot $work/stroke.png $crop" > /dev/null
cmp -s "$work/before.png" "$work/stroke.png" && fail "the stroke does not show on the canvas"

reply=$(bridge "hand k ctrl+z")
[ "$reply" = "queued 2" ] || fail "undo answered '$reply'"
bridge_settle
bridge "shot $work/undone.png $crop" > /dev/null
cmp -s "$work/before.png" "$work/undone.png" || fail "undo did not take the stroke back"

# The stroke again, saved; the saved cel must be what the Editor draws from the same samples.
draw
bridge "hand k ctrl+s" > /dev/null
saved() { grep -q '"unsaved": false' <<< "$(bridge state)"; }
wait_for "the save to finish" saved
cmp -s "$film" "$work/seed.velmo" && fail "the film on disk did not change"
VELMO_E2E_SEED="$work/seed.velmo" VELMO_E2E_SAVED="$film" VELMO_E2E_BRUSHES="$work/brushes" \
  VELMO_E2E_STROKE="$hx $hy $hw $hh 3 $x0 $y0 $xm $ym $x1 $y1" \
  "$checker" --gtest_filter=BridgeEndToEnd.SavedCelIsTheStrokeTheEditorDraws > "$work/check.log" 2>&1 ||
  { cat "$work/check.log"; fail "the saved cel is not the stroke the Editor draws"; }
grep -q "\[  PASSED  \] 1 test" "$work/check.log" || { cat "$work/check.log"; fail "the cel check did not run"; }

# Report a Bug with the film: answered once it is written, with where; the archive holds the
# note, the device report, the screenshot and the film as saved.
reply=$(bridge "report doc e2e report")
zip=${reply#ok - }
[ "$reply" = "ok - $zip" ] && [ "$(dirname "$zip")" = "$work" ] || fail "report answered '$reply', not a report in the data folder"
grep -qxF "[app] bug report $zip -> ok" "$work/run.log" || fail "the console does not name the report"
unzip -tq "$zip" > /dev/null || fail "the bug report is not a whole archive"
python3 - "$zip" "$film" <<'PY' || fail "the bug report archive is not as asked"
import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
names = sorted(z.namelist())
assert names == ["doctor.txt", "document.velmo", "pen.txt", "report.txt", "screenshot.png"] or \
       names == ["doctor.txt", "document.velmo", "report.txt", "screenshot.png"], names
assert z.read("document.velmo") == open(sys.argv[2], "rb").read()
assert "e2e report" in z.read("report.txt").decode()
assert z.read("screenshot.png")[:8] == b"\x89PNG\r\n\x1a\n"
PY
grep -q '"unsaved": false' <<< "$(bridge state)" || fail "the report changed the film"
bridge "set dialog.report-dialog 0" > /dev/null  # it reopened to say where the archive went

# A request longer than the service reads is refused whole, and the editor answers on.
long=$(python3 -c 'print("ping" + " x" * 3000)')
reply=$(bridge "$long")
case "$reply" in "error: request longer than"*) ;; *) fail "an oversized request got '$reply'" ;; esac
[ "$(bridge ping)" = ok ] || fail "no answer after the oversized request"

# "quit" does not ask about unsaved work, so the recovery files must outlive it.
bridge "hand m $x0 $y1; d; m $x1 $y0; u" > /dev/null
autosaved() { [ -s "$work/recover.velmo" ]; }
wait_for "an autosave to be written" autosaved

# F11 makes the window fullscreen, and again takes it back out. Without a window manager the
# editor lays the window over the screen itself (app.fullscreen_e2e checks it against the X
# server), and puts it back at its size.
fullscreen_is() { grep -q "\"fullscreen\": $1" <<< "$(bridge state)"; }
window_is() { grep -q "^  \"window\": { \"w\": $1, \"h\": $2 },\$" <<< "$(bridge state)"; }
window_grown() {
  local size
  size=$(sed -n 's/^  "window": { "w": \([0-9]*\), "h": \([0-9]*\) },$/\1 \2/p' <<< "$(bridge state)")
  set -- $size
  [ $# -eq 2 ] && [ "$1" -gt 1200 ] && [ "$2" -ge 800 ]
}
window_is 1200 800 || fail "the window is not 1200 x 800: $(bridge state)"
play "k f11"
wait_for "F11 to make the window fullscreen" fullscreen_is true
wait_for "the fullscreen window to grow over the screen" window_grown
play "k f11"
wait_for "F11 to take the window out of fullscreen" fullscreen_is false
window_is 1200 800 || fail "the window is not 1200 x 800 after fullscreen: $(bridge state)"

# A dialog opened over another keeps every click from it: the state names the control under it as
# covered, and a press there is refused with the dialog in front, not sent to do nothing.
about="dialog.about-dialog.Copy version"
covered_by() {
  bridge state | python3 -c 'import json, sys; print(json.load(sys.stdin)["chrome"]["covered"].get(sys.argv[1], ""))' "$1"
}
[ "$(bridge "set dialog.about-dialog 1")" = ok ] || fail "the About dialog could not be shown"
wait_control "$about"
[ "$(bridge "set dialog.export-dialog 1")" = ok ] || fail "the export dialog could not be shown"
wait_control dialog.export-dialog.Close
[ "$(covered_by "$about")" = export-dialog ] || fail "$about is not listed as covered: $(bridge state)"
[ "$(covered_by dialog.export-dialog.Close)" = "" ] || fail "the export dialog's Close is listed as covered"
reply=$(bridge "press $about")
[ "$reply" = "error: $about is covered by the dialog export-dialog in front" ] || fail "a covered press answered: $reply"
[ "$(bridge hand)" = "queued 0" ] || fail "a refused press queued steps"
press dialog.export-dialog.Close
about_in_front() { [ -z "$(covered_by "$about")" ]; }
wait_for "the About dialog to come to the front" about_in_front
press "$about"
[ "$(bridge "set dialog.about-dialog 0")" = ok ] || fail "the About dialog could not be shut"

bridge_quit
[ -e "$sock" ] && fail "the socket was left behind"
[ -s "$work/recover.velmo" ] || fail "quit with unsaved changes deleted the recovery files"
grep -q "^\[bridge\] sockbridge down\$" "$work/velmo-bridge.txt" || fail "no down line in the log"

# The next start offers the work back as what it is: kept by a quit, not left by a crash. A
# screenshot run offers nothing and leaves the files where they are.
[ -e "$work/recover.closed" ] || fail "the quit did not mark its snapshot as kept"
"$work/velmo" --screenshot "$work/offer-shot.png" > "$work/shot.log" 2>&1 || fail "the screenshot run failed"
grep -q "recovered work offered" "$work/shot.log" && fail "a screenshot run offered recovery: $(cat "$work/shot.log")"
[ -s "$work/recover.velmo" ] || fail "a screenshot run moved the recovery files"
: > "$work/run.log"
bridge_start
grep -q "^\[app\] recovered work offered: .* (kept at exit), saved " "$work/run.log" ||
  fail "the offer after a quit is worded as a crash"
bridge "shot $work/offer.png" > /dev/null
[ -n "${VELMO_E2E_KEEP:-}" ] && cp "$work/offer.png" "$VELMO_E2E_KEEP"
[ "$(bridge quit)" = ok ] || fail "quit was not answered"
wait "$pid" || fail "the editor exited with $?"
pid=""

# A socket in a folder other users may write to could be swapped for theirs: nothing is served.
open="$work/shared"
mkdir "$open"
chmod 777 "$open"
VELMO_BRIDGE_SOCKET="$open/velmo-bridge.sock" "$work/velmo" --bridge "$film" >> "$work/run.log" 2>&1 &
pid=$!
start_refused() { grep -q "Start failed" "$work/velmo-bridge.txt" 2>/dev/null; }
wait_for "the service to refuse the shared folder" start_refused
grep -q "^\[bridge\] sockbridge: Start failed - the folder of $open/velmo-bridge.sock is writable by other users\$" \
  "$work/velmo-bridge.txt" || fail "a socket in a shared folder was not refused: $(cat "$work/velmo-bridge.txt")"
[ -e "$open/velmo-bridge.sock" ] && fail "a socket was made in a shared folder"
kill -9 "$pid"
wait "$pid" 2>/dev/null || true
pid=""
echo "PASS: driven through the bridge: ping, rects, set frame, stroke, state, undo, save, bug report, oversized request, a burst of 30 pings, fullscreen, quit, shared folder refused"
