#!/usr/bin/env python3
"""Cancel pressed on every kind of export, and on a video import, through the running editor.

The editor opens a long full-HD film (written by the checker) and exports it, once as each kind
the Export dialog offers: a PNG sequence into a folder that holds a file of the user's, a GIF
over a GIF that stood there, and a video through a stand-in encoder that never reads a frame (so
that export lasts as long as the walk needs). Each export is started through the dialog's own
controls, and once it runs its Cancel is found in the bridge's control list and pressed with the
hand steps, as a person would. Then the walk checks that
  - the export ends as cancelled ("state"'s export.message) with no notice over the window,
  - every file that stood in the target's folder is unchanged byte for byte, and nothing new is
    left there (no temporary, no unfinished file): a sequence keeps exactly the frames its
    message names, and nothing else; the system's temporary folder, where a video export mixes
    the film's sound, holds nothing new either,
  - the video's encoder has ended and been reaped,
  - the film is unchanged (its print, its file) and still saved,
  - the window answers, with the dialog's Export back in place of Cancel.
Then a video import is asked for the way a drop or the bridge asks it, with the Import Video
dialog closed, against the same stand-in (as its decoder, it never writes a frame): its Cancel
shows, and pressed it ends the import with nothing placed, the decoder reaped and the film as it
was.
It waits only on the program's own signals: bridge replies, state fields and files.

usage: export_cancel_walk.py <velmo> <sockbridge> <bridge client> <moviq> <vidin> <checker> [--keep]
"""
import argparse
import hashlib
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

# The editor in its private folder and its bridge calls are the random walk's; this walk adds
# finding and pressing controls by their names in the bridge's list.
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gesture_walk import Editor as BridgeEditor, Failure, WAIT  # noqa: E402

FRAMES = 360  # the checker's film
LINGERING = []  # the stand-in encoder while it may still run: killed if the walk fails before it ends


class Editor(BridgeEditor):
    """The editor driven by the names of its controls."""

    def control(self, name):
        """The control's [x, y, w, h] as the bridge lists it; None while it is not drawn."""
        return self.state()["chrome"]["controls"].get(name)

    def wait_control(self, name):
        self.wait_for("the control %s to show in the bridge's list" % name, lambda: self.control(name) is not None)
        return self.control(name)

    def press(self, name):
        """A click on the control's middle, by the bridge's press: it comes onto the control and
        then to its middle, and it refuses a control a dialog in front covers, which would take no
        click (a button that took the place of the one last pressed there, Export's Cancel, does
        not take the rest of a double click: ui/appearing_button.h)."""
        self.wait_control(name)
        reply = self.ask("press " + name)
        if not reply.startswith("queued "):
            raise Failure("press %s answered %r" % (name, reply))
        self.frames(3)

    def quit(self):
        if self.ask("quit") != "ok":
            raise Failure("quit was not answered")
        deadline = time.monotonic() + WAIT
        while self.alive() and time.monotonic() < deadline:
            time.sleep(0.02)
        if self.alive():
            raise Failure("the editor did not exit after quit")
        self.log.close()
        if self.proc.returncode != 0:
            raise Failure("the editor exited with %s" % self.proc.returncode)


def digest(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def folder_files(folder):
    """Every entry under the folder, by its path inside it, with its content's digest."""
    out = {}
    for root, dirs, files in os.walk(folder):
        for name in dirs + files:
            full = os.path.join(root, name)
            out[os.path.relpath(full, folder)] = digest(full) if os.path.isfile(full) else "(folder)"
    return out


def frames_named(message):
    """The frame files a cancelled sequence's message says it wrote."""
    if "no frame was written" in message:
        return set()
    m = re.search(r"(\d{4})\.png to (\d{4})\.png were", message) or re.search(r"(\d{4})\.png was", message)
    if not m:
        raise Failure("the sequence's message does not say what it wrote: %r" % message)
    first, last = int(m.group(1)), int(m.group(m.lastindex))
    return {"%04d.png" % n for n in range(first, last + 1)}


# Each kind the dialog offers, by its place in the Format list, with what stands at its target.
KINDS = [
    # A sequence goes into a folder that already holds a file of the user's; the frames it wrote
    # before the cancel stay, as the dialog's note says.
    {"what": "PNG sequence", "format": 0, "target": "frames", "before": {"frames/notes.txt": b"shot list\n"}},
    # And into a folder of a new name, which the export makes.
    {"what": "PNG sequence into a new folder", "format": 0, "target": "new frames", "before": {}},
    # A GIF goes over a GIF that stood there: the earlier one must survive the cancel.
    {"what": "GIF", "format": 1, "target": "walk.gif", "before": {"walk.gif": b"GIF89a an earlier export"}},
    # A video goes to a new name through the stand-in encoder.
    {"what": "video", "format": 2, "target": "walk.mp4", "before": {}},
]


def cancel_export(ed, work, out, kind, film_print, film_digest, film_path):
    scratch_before = folder_files(os.environ["TMPDIR"])
    for rel, data in kind["before"].items():
        os.makedirs(os.path.dirname(os.path.join(out, rel)), exist_ok=True)
        with open(os.path.join(out, rel), "wb") as f:
            f.write(data)
    before = folder_files(out)
    target = os.path.join(out, kind["target"])
    encoder_id = os.path.join(work, "encoder.id")
    if os.path.exists(encoder_id):
        os.remove(encoder_id)

    ed.ask("set dialog.export-dialog 1")
    ed.press("dialog.export-dialog.Format")
    ed.press("dialog.export-dialog.Format.%d" % kind["format"])
    ed.press("dialog.export-dialog.path")
    ed.play("k ctrl+a; t %s" % target)
    ed.press("dialog.export-dialog.Export")
    # A target that holds something is asked about first; the answer starts the export.
    ed.wait_for("the export to start or ask first", lambda: ed.state()["export"]["running"] or
                ed.control("dialog.export-dialog.Overwrite") is not None)
    if not ed.state()["export"]["running"]:
        ed.press("dialog.export-dialog.Overwrite")
        ed.wait_for("the export to start", lambda: ed.state()["export"]["running"])
    if kind["format"] == 2:
        ed.wait_for("the encoder to start", lambda: os.path.exists(encoder_id))
        with open(encoder_id) as f:
            LINGERING.append(int(f.read().strip()))
        # The film's sound is mixed before the encoder starts: the cancel has a scratch file to take.
        if not any(k.startswith("velmo-export-sound-") for k in folder_files(os.environ["TMPDIR"])):
            raise Failure("the video export mixed no sound into the temporary folder")
    ed.press("dialog.export-dialog.Cancel")
    ed.wait_for("the export to end after Cancel", lambda: not ed.state()["export"]["running"])

    s = ed.state()
    message = s["export"]["message"]
    if not message.startswith("cancelled"):
        raise Failure("the %s export did not end as cancelled: %r" % (kind["what"], message))
    if s["chrome"].get("notice") is not None:
        raise Failure("a cancelled %s export raised a notice: %r" % (kind["what"], s["chrome"]["notice"]))
    after = folder_files(out)
    expected = dict(before)
    if kind["format"] == 0:
        # The frames written stay, in the folder the export made for them; with none written, a
        # folder it made goes again.
        if frames_named(message):
            expected.setdefault(kind["target"], "(folder)")
        for name in frames_named(message):
            rel = os.path.join(kind["target"], name)
            if rel not in after:
                raise Failure("the sequence's message names %s, which is not on disk" % name)
            expected[rel] = after[rel]
    if after != expected:
        changed = sorted(k for k in set(after) | set(expected) if after.get(k) != expected.get(k))
        raise Failure("the cancelled %s export left its folder changed: %s (message %r)" %
                      (kind["what"], ", ".join(changed), message))
    scratch_after = folder_files(os.environ["TMPDIR"])
    if scratch_after != scratch_before:
        raise Failure("the cancelled %s export left scratch files: %s" %
                      (kind["what"], ", ".join(sorted(set(scratch_after) - set(scratch_before)))))
    if kind["format"] == 2:
        encoder = LINGERING[-1]
        # Gone and reaped: a zombie keeps its /proc entry.
        ed.wait_for("the encoder %d to end with the cancel" % encoder, lambda: not os.path.exists("/proc/%d" % encoder))
        LINGERING.pop()

    if s["film"]["print"] != film_print:
        raise Failure("the film changed under a cancelled %s export" % kind["what"])
    if s["shell"]["unsaved"]:
        raise Failure("a cancelled %s export left the film unsaved" % kind["what"])
    if digest(film_path) != film_digest:
        raise Failure("the film's file changed under a cancelled %s export" % kind["what"])
    # The window answers: frames are drawn, and the dialog is back to its form.
    ed.frames(3)
    ed.wait_control("dialog.export-dialog.Export")
    # The next kind starts from a folder of its own making.
    shutil.rmtree(out)
    os.makedirs(out)
    return message


def cancel_video_import(ed, work, film_print, film_digest, film_path):
    # The Export dialog, drawn over Import Video, would hold the click: it is closed first.
    ed.press("dialog.export-dialog.Close")
    ed.wait_for("the Export dialog to close", lambda: ed.control("dialog.export-dialog.Close") is None)
    clip = os.path.join(work, "clip.mp4")
    with open(clip, "wb") as f:
        f.write(b"\0\0\0\x18ftypmp42 footage the stand-in never reads")
    encoder_id = os.path.join(work, "encoder.id")
    if os.path.exists(encoder_id):
        os.remove(encoder_id)
    ended = ed.state()["lastImport"]["ended"]
    reply = ed.ask("import video %s" % clip)
    if not reply.startswith("queued - import video "):
        raise Failure("the video import was not taken: %r" % reply)
    ed.wait_for("the decoder to start", lambda: os.path.exists(encoder_id))
    with open(encoder_id) as f:
        LINGERING.append(int(f.read().strip()))
    ed.press("dialog.import-video.Cancel")
    ed.wait_for("the video import to end after Cancel", lambda: ed.state()["lastImport"]["ended"] != ended)
    s = ed.state()
    last = s["lastImport"]
    if last["running"] or last["ok"] or "cancelled" not in last["cause"]:
        raise Failure("the video import did not end as cancelled: %r" % last)
    decoder = LINGERING[-1]
    ed.wait_for("the decoder %d to end with the cancel" % decoder, lambda: not os.path.exists("/proc/%d" % decoder))
    LINGERING.pop()
    if s["film"]["print"] != film_print or s["shell"]["unsaved"] or digest(film_path) != film_digest:
        raise Failure("a cancelled video import changed the film or left it unsaved")
    ed.frames(3)
    ed.wait_control("dialog.import-video.Close")
    return last["cause"]


def main():
    p = argparse.ArgumentParser()
    p.add_argument("velmo")
    p.add_argument("sockbridge")
    p.add_argument("client")
    p.add_argument("moviq")
    p.add_argument("vidin")
    p.add_argument("checker")
    p.add_argument("--keep", action="store_true")
    args = p.parse_args()

    work = tempfile.mkdtemp(prefix="velmo-export-cancel-")
    os.chmod(work, 0o700)
    ed = None
    try:
        shutil.copy2(args.velmo, os.path.join(work, "velmo"))
        os.makedirs(os.path.join(work, "plugins", "services"))
        shutil.copy2(args.sockbridge, os.path.join(work, "plugins", "services"))
        os.makedirs(os.path.join(work, "plugins", "exporters"))
        shutil.copy2(args.moviq, os.path.join(work, "plugins", "exporters"))
        os.makedirs(os.path.join(work, "plugins", "importers"))
        shutil.copy2(args.vidin, os.path.join(work, "plugins", "importers"))
        # The stand-in encoder (and decoder): says it started, then lingers without reading a frame (exec: the
        # program that lingers is the one the editor started).
        encoder = os.path.join(work, "encoder")
        with open(encoder, "w") as f:
            f.write('#!/bin/sh\necho $$ > "%s/encoder.id.new"\nmv "%s/encoder.id.new" "%s/encoder.id"\n'
                    'exec sleep 3600\n' % (work, work, work))
        os.chmod(encoder, 0o755)
        with open(os.path.join(work, "prefs.ini"), "w") as f:
            f.write("[prefs]\nwhatsnew.build=348\nffmpeg.path=%s\n" % encoder)
        # The user's state folder and the desktop's opener are the session's own.
        os.environ["XDG_STATE_HOME"] = os.path.join(work, "user-state")
        os.environ.pop("VELMO_BRIDGE_SOCKET", None)
        opener = os.path.join(work, "opener")
        os.makedirs(opener)
        with open(os.path.join(opener, "xdg-open"), "w") as f:
            f.write("#!/bin/sh\nexit 0\n")
        os.chmod(os.path.join(opener, "xdg-open"), 0o755)
        os.environ["PATH"] = opener + os.pathsep + os.environ["PATH"]
        # The system's temporary folder too, so what an export leaves there is the walk's to see.
        os.environ["TMPDIR"] = os.path.join(work, "tmp")
        os.makedirs(os.environ["TMPDIR"])

        film = os.path.join(work, "long.velmo")
        r = subprocess.run([args.checker, "--gtest_filter=ExportCancelWalk.WritesTheLongFilm"],
                           env=dict(os.environ, VELMO_E2E_CANCEL_FILM=film), capture_output=True, text=True)
        if r.returncode != 0 or not os.path.isfile(film):
            raise Failure("the checker did not write the film:\n" + r.stdout + r.stderr)
        film_digest = digest(film)

        ed = Editor(args, work, film)
        ed.wait_for("the film to open", lambda: ed.state()["doc"]["frames"] == FRAMES)
        s = ed.state()
        if s["shell"]["unsaved"]:
            raise Failure("the film reads unsaved once opened")
        film_print = s["film"]["print"]
        out = os.path.join(work, "out")
        os.makedirs(out)
        for kind in KINDS:
            message = cancel_export(ed, work, out, kind, film_print, film_digest, film)
            print("%s: Cancel pressed through the bridge; %s" % (kind["what"], message))
        print("video import: Cancel pressed through the bridge; %s" %
              cancel_video_import(ed, work, film_print, film_digest, film))
        ed.quit()
        ed = None
        print("PASS: Cancel ended every kind of export and a video import, leaving the target, the film and the "
              "window as they were")
        return 0
    except Failure as e:
        print("FAIL: %s" % e)
        log = os.path.join(work, "run.log")
        if os.path.exists(log):
            with open(log, "rb") as f:
                sys.stdout.write(f.read().decode("utf-8", "replace")[-6000:])
        return 1
    finally:
        if ed is not None and ed.alive():
            ed.proc.kill()
            ed.proc.wait()
        for encoder in LINGERING:
            try:
                os.kill(encoder, 9)
            except OSError:
                pass  # ended already
        if args.keep:
            print("kept %s" % work)
        else:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
