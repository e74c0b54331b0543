#!/usr/bin/env python3
"""Random gestures through the running editor, each sequence checked as a whole.

Every sequence opens the same small film (written by the checker) and plays 8 to 16 gestures
picked from the seed: strokes on and off the paper, erasing, key clicks, key drags and drags
cancelled with the right button in the dope sheet, camera-key drags (one with Ctrl+S half way),
sound-row slides (one cancelled with the right button, one with Ctrl+S half way),
the transform box moved, committed, cancelled or left open, cut, copy and paste, layer
operations, the layer menu's Opacity slider and Blend mode, frame steps, Save, Undo and Redo.
After each gesture it checks that a change of the film pushed an undo step (the bridge's film
print against the history's pushes and steps). Then it checks that
  - undo of everything gives back the film the sequence started from,
  - redo of as many steps gives back the film as it stood before the undos,
  - save, open and save again holds the same film,
  - the editor never dies.
A failure names the sequence's seed and its gestures; `--replay SEED` plays that one sequence
again (add --keep to keep its folder).

usage: gesture_walk.py <velmo> <sockbridge.so> <bridge client> <checker> [--seed N]
       [--sequences N] [--replay SEED] [--keep] [--skip GESTURE]...
"""
import argparse
import json
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time

WAIT = float(os.environ.get("VELMO_E2E_WAIT", "240"))  # the bound of any one wait, as the walks'


class Failure(Exception):
    pass


class Editor:
    """One editor in a private data folder, driven through its bridge."""

    def __init__(self, args, work, film):
        self.args, self.work, self.film = args, work, film
        self.sock = os.path.join(work, "velmo-bridge.sock")
        self.log = open(os.path.join(work, "run.log"), "ab")
        self.proc = subprocess.Popen([os.path.join(work, "velmo"), "--bridge", film, "--size", "1280x800"],
                                     cwd=work, stdout=self.log, stderr=subprocess.STDOUT)
        self.wait_for("the editor to answer on the bridge", lambda: self.ask("ping", quiet=True) == "ok")
        self.frames(3)

    def alive(self):
        return self.proc.poll() is None

    def ask(self, *commands, quiet=False):
        if not self.alive():
            raise Failure("the editor died (exit status %s)" % self.proc.returncode)
        r = subprocess.run([self.args.client, "--socket", self.sock, *commands], capture_output=True, text=True)
        if r.returncode != 0 and not quiet:
            if not self.alive():
                raise Failure("the editor died (exit status %s)" % self.proc.returncode)
            raise Failure("the bridge did not answer %r: %s" % (commands, r.stderr.strip()))
        return r.stdout.strip()

    def wait_for(self, what, test):
        deadline = time.monotonic() + WAIT
        while not test():
            if time.monotonic() > deadline:
                raise Failure("waited %d s for %s" % (WAIT, what))
            if not self.alive():
                raise Failure("the editor died (exit status %s) waiting for %s" % (self.proc.returncode, what))
            time.sleep(0.02)

    def frames(self, n):
        reply = self.ask("hand w %d" % n)
        if not reply.startswith("queued "):
            raise Failure("hand w answered %r" % reply)
        self.wait_for("%d frames" % n, lambda: self.ask("hand") == "queued 0")

    def play(self, steps):
        """Plays hand steps and three frames more, for what they asked for to be served."""
        reply = self.ask("hand %s; w 3" % steps)
        if not reply.startswith("queued "):
            raise Failure("hand %s answered %r" % (steps, reply))
        self.wait_for("the hand steps to be played", lambda: self.ask("hand") == "queued 0")

    def state(self):
        return json.loads(self.ask("state"))

    def dismiss_notices(self):
        """Presses OK on every notice up (a paste past the film's end tells what did not fit), as the
        artist would before going on: a notice keeps the keys from the editor behind it."""
        for _ in range(5):
            chrome = self.state()["chrome"]
            # A notice's OK under another dialog takes no click until that one goes.
            oks = [v for k, v in chrome["controls"].items()
                   if k.startswith("dialog.") and k.endswith(".OK") and k not in chrome.get("covered", {})]
            if not oks:
                return
            x, y, w, h = oks[0]
            self.play("m %d %d; d; u" % (x + w / 2, y + h / 2))
        raise Failure("a notice did not go on OK")

    def lines(self, prefix):
        with open(os.path.join(self.work, "run.log"), "rb") as f:
            return [l for l in f.read().decode("utf-8", "replace").splitlines() if l.startswith(prefix)]

    def saves(self):
        return self.lines("[app] save ")

    def save(self):
        """Ctrl+S, waiting for its outcome; returns the log line."""
        before = len(self.saves())
        self.play("k ctrl+s")
        self.wait_for("the save to end", lambda: len(self.saves()) > before)
        self.wait_for("the save job to be taken in", lambda: not self.state()["shell"]["unsaved"])
        line = self.saves()[-1]
        if not line.startswith("[app] save ok"):
            raise Failure("the save failed: " + line)
        return line

    def quit(self):
        if self.alive():
            self.ask("quit", quiet=True)
            try:
                self.proc.wait(timeout=WAIT)
            except subprocess.TimeoutExpired:
                self.proc.kill()
        self.log.close()


class Geometry:
    """Where the gestures land, read from the editor's own layout."""

    def __init__(self, state, rects):
        hole = state["hole"]
        self.hx, self.hy, self.hw, self.hh = hole["x"], hole["y"], hole["w"], hole["h"]
        t = rects["timeline"]
        self.tx, self.ty, self.th = t["x"], t["y"], t["h"]
        self.zoom = state["shell"]["zoom"]

    def paper(self, rng):
        """A point on the paper: the film is fitted in the middle of the canvas hole."""
        cx, cy = self.hx + self.hw / 2, self.hy + self.hh / 2
        half_w, half_h = 150 * self.zoom, 110 * self.zoom
        return int(cx + rng.uniform(-half_w, half_w)), int(cy + rng.uniform(-half_h, half_h))

    def off_paper(self, rng):
        return int(self.hx + rng.uniform(4, 24)), int(self.hy + rng.uniform(4, self.hh - 4))

    def cell(self, row, frame):
        """Centre of a dope-sheet cell; row 0 is the top layer, the camera row follows the layers."""
        return self.tx + 148 + frame * 26 + 13, self.ty + 24 + 14 + 22 + row * 30 + 15


def gestures(ed, geo, rng, layers):
    """The gesture catalogue: name -> function playing it."""

    def drag(a, b, mid=""):
        (x0, y0), (x1, y1) = a, b
        steps = "m %d %d; d" % (x0, y0)
        for i in range(1, 5):
            steps += "; m %d %d" % (x0 + (x1 - x0) * i // 4, y0 + (y1 - y0) * i // 4)
            if i == 2 and mid:
                steps += "; " + mid
        return steps + "; u"

    def tool(name):
        ed.ask("set tool " + name)

    def stroke():
        tool("brush")
        ed.play(drag(geo.paper(rng), geo.paper(rng)))

    def stroke_off():
        tool("brush")
        ed.play(drag(geo.off_paper(rng), geo.off_paper(rng)))

    def erase():
        tool("eraser")
        ed.play(drag(geo.paper(rng), geo.paper(rng)))

    def ink_row():
        return rng.randrange(layers())

    def key_click():
        x, y = geo.cell(ink_row(), rng.randrange(12))
        ed.play("m %d %d; d; u" % (x, y))

    def key_drag():
        row, f = ink_row(), rng.randrange(12)
        ed.play(drag(geo.cell(row, f), geo.cell(row, max(0, min(11, f + rng.choice([-2, -1, 1, 2, 3]))))))

    def key_drag_back():
        row, f = ink_row(), rng.randrange(12)
        a, b = geo.cell(row, f), geo.cell(row, min(11, f + 2))
        ed.play("m %d %d; d; m %d %d; m %d %d; m %d %d; u" % (a + b + a + a))

    def key_cancel():
        row, f = ink_row(), rng.randrange(12)
        a, b = geo.cell(row, f), geo.cell(row, min(11, f + 2))
        ed.play("m %d %d; d; m %d %d; m %d %d; d r; u r; u" % (a + b + b))

    def camera_drag(mid=""):
        row = layers()
        start = rng.choice([0, 8])
        ed.play(drag(geo.cell(row, start), geo.cell(row, rng.choice([2, 4, 6, 10])), mid))

    def camera_drag_save():
        before = len(ed.saves())
        camera_drag("k ctrl+s")
        # The save asked for during the drag ends one way or the other; the film stays open.
        ed.wait_for("the save asked for during the drag to end", lambda: len(ed.saves()) > before)

    def sound_row_shown():
        """The sound row lies under the layers and the camera row; a film grown by new layers may
        push it below the strip, where there is nothing to slide (the scroll bar is there)."""
        _, y = geo.cell(layers() + 1, 0)
        return y + 15 <= geo.ty + geo.th - 16

    def sound_slide(mid="", cancel=False):
        if not sound_row_shown():
            ed.frames(1)
            return False
        row, f = layers() + 1, rng.randrange(12)
        a, b = geo.cell(row, f), geo.cell(row, max(0, min(11, f + rng.choice([-3, -2, -1, 1, 2, 3]))))
        if cancel:
            ed.play("m %d %d; d; m %d %d; m %d %d; d r; u r; u" % (a + b + b))
        else:
            ed.play(drag(a, b, mid))
        return True

    def sound_drag():
        sound_slide()

    def sound_drag_cancel():
        sound_slide(cancel=True)

    def sound_drag_save():
        before = len(ed.saves())
        if sound_slide("k ctrl+s"):
            # The save waits for the release, then keeps the sound where it was let go.
            ed.wait_for("the save asked for during the sound slide to end", lambda: len(ed.saves()) > before)

    def transform_move():
        tool("transform")
        ed.frames(2)
        x, y = geo.paper(rng)
        ed.play(drag((x, y), (x + rng.randint(-30, 30), y + rng.randint(-30, 30))))

    def transform_commit():
        transform_move()
        ed.play("k enter")

    def transform_cancel():
        transform_move()
        ed.play("k escape")

    def back_to_brush():
        tool("brush")
        ed.frames(2)

    def frames_copy_paste():
        row = ink_row()
        x, y = geo.cell(row, rng.randrange(12))
        ed.play("m %d %d; d; u; k ctrl+c" % (x, y))
        x, y = geo.cell(row, rng.randrange(12))
        ed.play("m %d %d; d; u; k ctrl+v" % (x, y))

    def frames_cut():
        x, y = geo.cell(ink_row(), rng.randrange(12))
        ed.play("m %d %d; d; u; k ctrl+x" % (x, y))

    def layer_op():
        ed.play("k " + rng.choice(["ctrl+j", "ctrl+shift+n", "ctrl+e", "ctrl+rightbracket"]))

    def open_layer_menu():
        """Right-click on a layer's name in the layer column: its menu opens there."""
        _, y = geo.cell(ink_row(), 0)
        ed.play("m %d %d; d r; u r" % (geo.tx + 90, y))
        controls = ed.state()["chrome"]["controls"]
        if "layer.opacity" not in controls:
            raise Failure("a right click on a layer's name did not open its menu")
        return controls

    def close_layer_menu():
        """Esc, as the artist would: the menu closes at once (no other way round is tried, so an
        Esc that stops closing it fails the walk)."""
        ed.play("k escape")
        if "layer.opacity" in ed.state()["chrome"]["controls"]:
            raise Failure("Esc left the layer menu open")

    def layer_opacity():
        x, y, w, h = open_layer_menu()["layer.opacity"]
        cy = y + h / 2
        ed.play(drag((x + w * rng.uniform(0.05, 0.95), cy), (x + w * rng.uniform(0.05, 0.95), cy)))
        close_layer_menu()

    def layer_blend():
        x, y, w, h = open_layer_menu()["layer.blend"]
        ed.play("m %d %d; d; u" % (x + w / 2, y + h / 2))
        name = "layer.blend.%d" % rng.randrange(6)
        controls = ed.state()["chrome"]["controls"]
        if name not in controls:
            raise Failure("the Blend mode list did not open")
        x, y, w, h = controls[name]
        ed.play("m %d %d; d; u" % (x + w / 2, y + h / 2))
        close_layer_menu()

    def step():
        ed.ask("set frame %d" % rng.randrange(12))
        ed.frames(1)

    def save():
        ed.save()

    def undo():
        ed.play("k ctrl+z")

    def redo():
        ed.play("k ctrl+y")

    return {f.__name__: f for f in (stroke, stroke_off, erase, key_click, key_drag, key_drag_back, key_cancel,
                                    camera_drag, camera_drag_save, sound_drag, sound_drag_cancel,
                                    sound_drag_save, transform_move, transform_commit,
                                    transform_cancel, back_to_brush, frames_copy_paste, frames_cut, layer_op,
                                    layer_opacity, layer_blend, step, save, undo, redo)}


# How often each gesture comes up, out of the sum.
WEIGHTS = {"stroke": 6, "stroke_off": 2, "erase": 2, "key_click": 4, "key_drag": 4, "key_drag_back": 2,
           "key_cancel": 2, "camera_drag": 2, "camera_drag_save": 2, "sound_drag": 3,
           "sound_drag_cancel": 1, "sound_drag_save": 1, "transform_move": 3, "transform_commit": 2,
           "transform_cancel": 2, "back_to_brush": 2, "frames_copy_paste": 2, "frames_cut": 1, "layer_op": 2,
           "layer_opacity": 2, "layer_blend": 2, "step": 3, "save": 2, "undo": 4, "redo": 2}


def film_mark(state):
    """The film's print with the history's pushes and steps: what a gesture's change is judged by."""
    h = state["history"]
    return state["film"]["print"], (h["pushes"], h["steps"])


def check_recorded(state, settled, gesture):
    """After a gesture: a film that moved while the history stood still holds a change no undo step
    records. An open transform box is a gesture still held: it is judged once it is put down."""
    if state["float"]["active"]:
        return settled
    now = film_mark(state)
    if now[0] != settled[0] and now[1] == settled[1]:
        raise Failure("%s changed the film with no undo step (film %s -> %s, pushes and steps %s)" % (
            gesture, settled[0], now[0], now[1]))
    return now


def same_film(args, work, a, b, what):
    env = dict(os.environ, VELMO_WALK_A=a, VELMO_WALK_B=b)
    r = subprocess.run([args.checker, "--gtest_filter=GestureWalk.ComparesTwoSavedFilms"], env=env,
                       capture_output=True, text=True)
    if r.returncode != 0:
        detail = [l for l in r.stdout.splitlines() if "differ" in l or "Failure" in l or "Expected" in l]
        raise Failure("%s: %s" % (what, " ".join(detail) or r.stdout[-2000:]))


def run_sequence(args, seed, base, keep):
    rng = random.Random(seed)
    work = tempfile.mkdtemp(prefix="velmo-walk-")
    os.chmod(work, 0o700)
    shutil.copy(args.velmo, os.path.join(work, "velmo"))
    os.makedirs(os.path.join(work, "plugins", "services"))
    shutil.copy(args.service, os.path.join(work, "plugins", "services"))
    with open(os.path.join(work, "prefs.ini"), "w") as f:
        f.write("[prefs]\nautosave=0\nwhatsnew.build=348\n")
    film = os.path.join(work, "film.velmo")
    shutil.copy(base, film)
    played = []
    ed = None
    try:
        ed = Editor(args, work, film)
        geo = Geometry(ed.state(), json.loads(ed.ask("rects")))

        def layers():
            return ed.state()["doc"]["layers"]

        catalogue = gestures(ed, geo, rng, layers)
        names = list(WEIGHTS)
        count = rng.randint(8, 16)
        settled = film_mark(ed.state())
        for _ in range(count):
            name = rng.choices(names, weights=[WEIGHTS[n] for n in names])[0]
            played.append(name)
            ed.dismiss_notices()
            catalogue[name]()
            settled = check_recorded(ed.state(), settled, name)
        ed.dismiss_notices()
        # The film as it stands (an open transform box is recorded first by the save).
        ed.ask("set tool brush")
        ed.frames(2)
        ed.save()
        after = os.path.join(work, "after.velmo")
        shutil.copy(film, after)
        steps = ed.state()["history"]["steps"]
        undone_steps = 0
        for _ in range(steps + 5):
            if ed.state()["history"]["undo"] == "":
                break
            ed.play("k ctrl+z")
            undone_steps += 1
        if ed.state()["history"]["undo"] != "":
            raise Failure("undo never reached the start: '%s' is still there" % ed.state()["history"]["undo"])
        ed.save()
        undone = os.path.join(work, "undone.velmo")
        shutil.copy(film, undone)
        same_film(args, work, base, undone, "undo of everything did not give back the starting film")
        # As many redos as there were undos: steps undone before the film was saved stay undone.
        for _ in range(undone_steps):
            ed.play("k ctrl+y")
        ed.save()
        redone = os.path.join(work, "redone.velmo")
        shutil.copy(film, redone)
        same_film(args, work, after, redone, "redo of everything did not give back the film before the undos")
        # Save, open and save again.
        opens = len(ed.lines("[app] open "))
        reply = ed.ask("open " + film)
        if reply != "queued - open " + film:
            raise Failure("open answered %r" % reply)
        ed.wait_for("the film to be opened again", lambda: len(ed.lines("[app] open ")) > opens)
        if not ed.lines("[app] open ")[-1].startswith("[app] open ok"):
            raise Failure("the open failed: " + ed.lines("[app] open ")[-1])
        ed.frames(3)
        # A sound film opens without a word; a notice here tells of something the open dropped.
        notices = [k for k in ed.state()["chrome"]["controls"] if k.startswith("dialog.") and k.endswith(".OK")]
        if notices:
            raise Failure("opening the saved film raised a notice (%s)" % ", ".join(notices))
        ed.save()
        same_film(args, work, redone, film, "save, open and save did not hold the film")
        ed.quit()
        if ed.proc.returncode != 0:
            raise Failure("the editor exited with %s" % ed.proc.returncode)
        return True, len(played), ""
    except Failure as e:
        log = ""
        if ed is not None and ed.alive():
            try:
                st = ed.state()
                e = Failure("%s\n--- state ---\nhistory %s, shell %s, controls %s" % (
                    e, st["history"], st["shell"], sorted(st["chrome"]["controls"])))
            except (Failure, ValueError, KeyError):
                pass
        try:
            with open(os.path.join(work, "run.log"), "rb") as f:
                log = f.read().decode("utf-8", "replace")[-3000:]
        except OSError:
            pass
        return False, len(played), "seed %d after %s: %s\n--- editor log ---\n%s" % (seed, played, e, log)
    finally:
        if ed is not None and ed.alive():
            ed.proc.send_signal(signal.SIGKILL)
            ed.proc.wait()
        if not keep:
            shutil.rmtree(work, ignore_errors=True)
        else:
            print("kept " + work)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("velmo")
    p.add_argument("service")
    p.add_argument("client")
    p.add_argument("checker")
    p.add_argument("--seed", type=int, default=20261214)
    p.add_argument("--sequences", type=int, default=12)
    p.add_argument("--replay", type=int)
    p.add_argument("--keep", action="store_true")
    p.add_argument("--skip", action="append", default=[], help="leave a gesture out (for narrowing a fault)")
    args = p.parse_args()
    for name in args.skip:
        WEIGHTS.pop(name)
    base_dir = tempfile.mkdtemp(prefix="velmo-walk-base-")
    try:
        base = os.path.join(base_dir, "base.velmo")
        r = subprocess.run([args.checker, "--gtest_filter=GestureWalk.WritesTheFilmEverySequenceStartsFrom"],
                           env=dict(os.environ, VELMO_WALK_BASE=base), capture_output=True, text=True)
        if r.returncode != 0 or not os.path.exists(base):
            print(r.stdout + r.stderr)
            print("FAIL: the starting film could not be written")
            return 1
        seeds = [args.replay] if args.replay is not None else [args.seed * 1000 + i for i in range(args.sequences)]
        breaks, steps = [], 0
        for seed in seeds:
            ok, played, message = run_sequence(args, seed, base, args.keep)
            steps += played
            if not ok:
                breaks.append(message)
                print("FAIL: " + message)
                print("      replay: gesture_walk.py ... --replay %d --keep" % seed)
        print("gesture walk: %d sequences, %d gestures, %d broke" % (len(seeds), steps, len(breaks)))
        if breaks:
            return 1
        print("PASS: every sequence undid to its start, redid to its end and held through save and open")
        return 0
    finally:
        shutil.rmtree(base_dir, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
