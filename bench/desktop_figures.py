#!/usr/bin/python3
"""The desktop game's memory and processor figures, in real X windows under Xvfb, each beside
a bare SDL program that opens the same window (bench/bare/BareSdlLoop.cpp) in the same run:

  1. peak resident memory over a whole play at 480x720 (for comparison; the game's own memory
     is measured by desktop_heap.py) (title, home until the cat's eyes
     move, drill menu feeding the cat up to the item and grade-complete windows, a drill with
     right answers, a miss, a time-out and its result, back to the menu and home), played with
     real X input (xdotool); the bare loop redraws every frame meanwhile, and so does a second
     one that also draws a picture (what a GL driver compiles for any textured drawing);
  2. processor time of the still home screen at 1080x1920 against the bare loop waking 60
     times a second, and against the bare loop redrawing every frame;
  3. frames drawn and steps run per second while a drill plays, at 480x720 and 1080x1920.

  desktop_figures.py BUILD_DIR [--seconds N]

Needs Xvfb and xdotool (scripts/deps/hosts.txt). Sound goes to SDL's dummy device, so the
game decodes its sounds as it would with a sound card. Exit 0 with the figures printed, 1 when
the play went wrong, 77 when Xvfb or xdotool cannot run here.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "desktop_window"))
from xgame import game_env, Game, Program, fail, fish_at_rest, item, nodes, readings, scene_with_item, set_name, settled, start_xvfb  # noqa: E402

SCREEN = "1200x2000x24"      # room for a 1080x1920 window
PLAY_FRAME = (480, 720)
STILL_FRAME = (1080, 1920)
WAIT = 40.0                  # seconds for any one wait in the play
EYES_WAIT = 300.0            # the eyes move by chance, one in a thousand steps
TICKS = os.sysconf("SC_CLK_TCK")


def program(build):
    return os.path.join(build, "hosts", "desktop", "yomineko")


def status_kb(pid, field):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith(field + ":"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def cpu_seconds(pid):
    """User plus system time of the whole process (every thread), in seconds."""
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICKS


def counter(doc):
    """The quiz's question number, from its "n/10" counter."""
    for n in nodes(doc["scene"]):
        if n["type"] == "Label" and n["text"] and re.fullmatch(r"\d+/10", n["text"]):
            return int(n["text"].split("/")[0])
    return None


class Sampler(threading.Thread):
    """The largest resident size of each process, read every quarter second, with its
    anonymous and file-backed shares at that moment (file pages are mostly the GL driver's
    code: llvmpipe pages in more of LLVM the more kinds of drawing it compiles), and the
    game's picture memory (its own pixels and the renderer's copies) from its last tree."""

    def __init__(self, pids, game=None):
        super().__init__(daemon=True)
        self.pids = pids
        self.game = game
        self.peak = {pid: (0, 0, 0) for pid in pids}
        self.pictures = (0, 0)        # bytes at the game's peak
        self.most_pictures = (0, 0)   # the largest sum seen
        self.running = True

    def run(self):
        while self.running:
            doc = self.game.tree() if self.game else None
            pictures = doc.get("pictureBytes") if doc else None
            pictures = (pictures["pixels"], pictures["copies"]) if pictures else None
            if pictures and sum(pictures) > sum(self.most_pictures):
                self.most_pictures = pictures
            for pid in self.pids:
                rss = status_kb(pid, "VmRSS")
                if rss > self.peak[pid][0]:
                    self.peak[pid] = (rss, status_kb(pid, "RssAnon"), status_kb(pid, "RssFile"))
                    if self.game and pid == self.game.pid and pictures:
                        self.pictures = pictures
            time.sleep(0.25)


def write_store(build, data, script):
    qa = os.path.join(build, "hosts", "headless", "yomineko-qa")
    r = subprocess.run([qa, "--data-dir", data, "-e", script], capture_output=True, text=True)
    if r.returncode != 0:
        fail("yomineko-qa could not write the store: " + r.stderr)


def play(game, words):
    """The whole play through the game's window."""
    game.wait_for("the home screen", scene_with_item("MainScene", "menu1.png"))

    def eyes_moved(doc):
        return any(n["type"] == "Sprite" and re.fullmatch(r"nekoanime3_([1-9]\d*)\.png", n["picture"] or "")
                   for n in nodes(doc["scene"]))
    game.wait_for("the cat's eyes to move", eyes_moved, EYES_WAIT)
    time.sleep(3)

    game.press("menu1.png", "the drill menu", lambda d: settled(d, "MenuScene"))
    time.sleep(14)                     # fish fall, the cat eats, the item window, the grade-complete window
    doc = game.tree()
    game.click_point(doc, 160, 240)    # one touch closes the grade-complete window
    time.sleep(1.5)

    game.wait_for("a drill stamp", scene_with_item("MenuScene", "stamp3.png"))
    game.press("stamp3.png", "the quiz", lambda d: settled(d, "DetailScene"))
    for q in range(1, 11):
        def question(doc):
            if counter(doc) != q:
                return None
            fish = fish_at_rest(doc)
            word = next((n["text"] for n in nodes(doc["scene"]) if n["type"] == "Label" and n["text"] in words), None)
            return (word, fish) if fish and word else None
        word, fish = game.wait_for("the fish of question %d" % q, question)
        reading = words[word]
        doc = game.tree()
        if q == 2:
            wrong = next((k for k in fish if k not in reading), None)
            if not wrong:
                fail("no wrong kana in question 2 (%s)" % word)
            game.click(doc, fish[wrong])
        elif q != 3:                  # question 3 runs out of time
            for kana in reading:
                if kana not in fish:
                    fail("no fish carries %s of %s (%s)" % (kana, reading, word))
                game.click(doc, fish[kana])
                time.sleep(0.3)
        if q < 10:
            game.wait_for("question %d" % (q + 1), lambda d, q=q: counter(d) == q + 1, 30)
    game.wait_for("the result", lambda d: item(d, "btn_close2.png"), 30)
    time.sleep(3)
    game.press("btn_close2.png", "the drill menu again", lambda d: settled(d, "MenuScene"))
    time.sleep(3)
    game.press("btn_back.png", "the home screen again", lambda d: settled(d, "MainScene"))
    time.sleep(3)


PRESETS = ("set selectedGrade 1; set catstatus1 9; set oldtotal1 6; set oldTotalScore1 87; set back 1; " +
           "; ".join("set question1-%d 3" % d for d in range(1, 31)))


def play_store(build, work):
    """A fresh data folder under work with the store the play starts from."""
    data = os.path.join(work, "play")
    os.makedirs(data)
    write_store(build, data, PRESETS)
    return data


def memory_over_the_play(build, env, work, words):
    data = play_store(build, work)
    loop = [os.path.join(build, "bench", "bare_sdl_loop"), str(PLAY_FRAME[0]), str(PLAY_FRAME[1]), "--redraw"]
    bare = Program(loop, env, os.path.join(work, "bare-play.log"))
    drawing = Program(loop + ["--pictures"], env, os.path.join(work, "bare-pictures.log"))
    game = Game(program(build), env, data, os.path.join(work, "play-tree.json"), PLAY_FRAME, timeout=WAIT)
    # The windows open centred: the bare ones move out of the way of the clicks.
    for other, x in ((bare, "0"), (drawing, "500")):
        for window in game.xdotool("search", "--sync", "--onlyvisible", "--pid", str(other.pid)).split():
            game.xdotool("windowmove", window, x, "1300")
    game.xdotool("windowraise", game.window)
    pids = (game.pid, bare.pid, drawing.pid)
    sampler = Sampler(list(pids), game)
    sampler.start()
    try:
        play(game, words)
        peaks = [max(status_kb(pid, "VmHWM"), sampler.peak[pid][0]) / 1024 for pid in pids]
    finally:
        sampler.running = False
        for p in (game, bare, drawing):
            p.stop()
    shares = [tuple(kb / 1024 for kb in sampler.peak[pid][1:]) for pid in pids]
    pictures = [tuple(b / (1 << 20) for b in p) for p in (sampler.pictures, sampler.most_pictures)]
    return peaks, shares, pictures


def still_home_cpu(build, env, work, seconds):
    data = os.path.join(work, "still")
    os.makedirs(data)
    write_store(build, data, "set whereFrom 2")   # home without the title's cover overlay
    w, h = str(STILL_FRAME[0]), str(STILL_FRAME[1])
    bare_idle = Program([os.path.join(build, "bench", "bare_sdl_loop"), w, h], env, os.path.join(work, "bare-idle.log"))
    game = Game(program(build), env, data, os.path.join(work, "still-tree.json"), STILL_FRAME, ["--start", "main"],
                timeout=WAIT)
    game.wait_for("the home screen", lambda d: settled(d, "MainScene"))
    time.sleep(5)
    start = {p: cpu_seconds(p.pid) for p in (game, bare_idle)}
    time.sleep(seconds)
    used = {p: (cpu_seconds(p.pid) - start[p]) / seconds * 100 for p in (game, bare_idle)}
    game.stop()
    bare_idle.stop()
    # The loop that redraws every frame, on its own: it would slow the two above.
    bare_redraw = Program([os.path.join(build, "bench", "bare_sdl_loop"), w, h, "--redraw"], env,
                          os.path.join(work, "bare-redraw.log"))
    time.sleep(3)
    t0 = cpu_seconds(bare_redraw.pid)
    time.sleep(seconds)
    redraw = (cpu_seconds(bare_redraw.pid) - t0) / seconds * 100
    bare_redraw.stop()
    return used[game], used[bare_idle], redraw


def quiz_rates(build, env, work, frame, seconds):
    data = os.path.join(work, "quiz-%dx%d" % frame)
    os.makedirs(data)
    write_store(build, data, "set guide 1")
    tree = os.path.join(work, "quiz-tree-%dx%d.json" % frame)
    game = Game(program(build), env, data, tree, frame, ["--start", "quiz", "--grade", "1", "--drill", "1"],
                timeout=WAIT)
    first = game.wait_for("the quiz", lambda d: d if settled(d, "DetailScene") else None)
    t0 = time.time()
    time.sleep(seconds)
    last = game.wait_for("a newer tree", lambda d: d if d["frame"] > first["frame"] else None)
    t1 = time.time()
    game.stop()
    # The dump is written every 30 steps, so its time is known to a step or so.
    span = t1 - t0
    return (last["framesDrawn"] - first["framesDrawn"]) / span, (last["frame"] - first["frame"]) / span


def main():
    set_name("desktop figures")
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build")
    parser.add_argument("--seconds", type=float, default=30.0, help="length of each processor measurement")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    resources = os.path.join(build, "resources")
    words = readings(resources, 1)
    work = tempfile.mkdtemp(prefix="yk-desktop-figures-")
    xvfb = None
    try:
        xvfb, display = start_xvfb(SCREEN)
        env = game_env(display, work)

        (game_mb, bare_mb, drawing_mb), shares, pictures = memory_over_the_play(build, env, work, words)
        # No target on these: on a software GL driver most of the difference is the driver's (its
        # context, per-draw buffers, texture copies). The game's own memory is held to
        # bench/desktop_heap.py's figures.
        print("peak resident memory over the play at %dx%d: game %.1f MB, bare SDL loop %.1f MB, "
              "difference %.1f MB" % (PLAY_FRAME + (game_mb, bare_mb, game_mb - bare_mb)), flush=True)
        print("  bare SDL loop drawing a picture the game's ways: %.1f MB, the game %.1f MB above it"
              % (drawing_mb, game_mb - drawing_mb), flush=True)
        print("  at their peaks: game %.1f MB anonymous and %.1f MB file pages, bare loop %.1f MB and %.1f MB, "
              "bare loop drawing %.1f MB and %.1f MB" % (shares[0] + shares[1] + shares[2]), flush=True)
        print("  pictures: %.1f MB of pixels and %.1f MB of renderer copies at the game's peak, at most %.1f MB "
              "and %.1f MB" % (pictures[0] + pictures[1]), flush=True)

        game_cpu, idle_cpu, redraw_cpu = still_home_cpu(build, env, work, args.seconds)
        print("still home screen at %dx%d over %.0f s: game %.1f%% of a core (target <= 10), bare SDL loop "
              "waking 60 times a second %.1f%%, bare SDL loop redrawing every frame %.1f%%"
              % (STILL_FRAME + (args.seconds, game_cpu, idle_cpu, redraw_cpu)), flush=True)

        for frame in (PLAY_FRAME, STILL_FRAME):
            fps, steps = quiz_rates(build, env, work, frame, min(args.seconds, 10.0))
            print("quiz at %dx%d: %.1f frames drawn and %.1f steps a second (target 60)" % (frame + (fps, steps)),
                  flush=True)
    finally:
        if xvfb:
            xvfb.terminate()
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
