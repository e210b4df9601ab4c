#!/usr/bin/python3
"""The desktop game's memory and processor figures, in real X windows under Xvfb, each beside
a bare SDL program that opens the same window (bench/bare/BareSdlLoop.cpp) in the same run:

  1. peak resident memory over a whole play at 480x720 (title, home until the cat's eyes
     move, drill menu feeding the cat up to the item and grade-complete windows, a drill with
     right answers, a miss, a time-out and its result, back to the menu and home), played with
     real X input (xdotool); the bare loop redraws every frame meanwhile;
  2. processor time of the still home screen at 1080x1920 against the bare loop waking 60
     times a second, and against the bare loop redrawing every frame;
  3. frames drawn and steps run per second while a drill plays, at 480x720 and 1080x1920.

  desktop_figures.py BUILD_DIR [--seconds N]

Needs Xvfb and xdotool (scripts/deps/hosts.txt). Sound goes to SDL's dummy device, so the
game decodes its sounds as it would with a sound card. Exit 0 with the figures printed, 1 when
the play went wrong, 77 when Xvfb or xdotool cannot run here.
"""
import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

SKIP = 77
SCREEN = "1200x2000x24"      # room for a 1080x1920 window
PLAY_FRAME = (480, 720)
STILL_FRAME = (1080, 1920)
WAIT = 40.0                  # seconds for any one wait in the play
EYES_WAIT = 300.0            # the eyes move by chance, one in a thousand steps
TICKS = os.sysconf("SC_CLK_TCK")


def fail(msg):
    print("desktop figures: FAIL: " + msg, flush=True)
    sys.exit(1)


def skip(msg):
    print("desktop figures: SKIPPED: " + msg, flush=True)
    sys.exit(SKIP)


def start_xvfb():
    if not shutil.which("Xvfb"):
        skip("Xvfb is not installed (scripts/install-deps installs xvfb)")
    if not shutil.which("xdotool"):
        skip("xdotool is not installed (scripts/install-deps installs xdotool)")
    r, w = os.pipe()
    proc = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", SCREEN, "-nolisten", "tcp"],
                            pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(w)
    display = b""
    deadline = time.time() + 10
    while time.time() < deadline and not display.endswith(b"\n"):
        chunk = os.read(r, 16)
        if not chunk:
            break
        display += chunk
    os.close(r)
    if not display.strip():
        proc.kill()
        skip("Xvfb could not start on this machine")
    return proc, ":" + display.decode().strip()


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


class Program:
    """A program in the X display, stopped with SIGTERM (SDL's quit event)."""

    def __init__(self, args, env, log):
        self.log = open(log, "w")
        self.proc = subprocess.Popen(args, env=env, stdout=self.log, stderr=subprocess.STDOUT)

    @property
    def pid(self):
        return self.proc.pid

    def alive(self):
        return self.proc.poll() is None

    def stop(self):
        if self.alive():
            self.proc.terminate()
            try:
                self.proc.wait(timeout=20)
            except subprocess.TimeoutExpired:
                self.proc.kill()
        self.log.close()


class Game(Program):
    def __init__(self, build, env, data, tree, frame, extra=()):
        args = [os.path.join(build, "hosts", "desktop", "yomineko"), "--data-dir", data,
                "--frame-size", "%dx%d" % frame, "--language", "ja", "--tree-dump", tree] + list(extra)
        super().__init__(args, env, os.path.join(data, "game.log"))
        self.env = env
        self.tree_path = tree
        self.window = self.xdotool("search", "--sync", "--onlyvisible", "--pid", str(self.pid)).split()[0]

    def xdotool(self, *args):
        r = subprocess.run(["xdotool"] + list(args), env=self.env, capture_output=True, text=True, timeout=WAIT)
        if r.returncode != 0:
            fail("xdotool %s: %s" % (" ".join(args), r.stderr.strip()))
        return r.stdout

    def tree(self):
        if not self.alive():
            fail("the game quit early (status %s)" % self.proc.returncode)
        try:
            with open(self.tree_path, encoding="utf-8") as f:
                return json.load(f)
        except (OSError, ValueError):
            return None

    def wait_for(self, what, test, timeout=WAIT):
        deadline = time.time() + timeout
        last = None
        while time.time() < deadline:
            doc = self.tree()
            if doc and doc.get("frame") != last:
                last = doc.get("frame")
                got = test(doc)
                if got:
                    return got
            time.sleep(0.1)
        doc = self.tree() or {}
        fail("timed out waiting for %s (the game shows %s)" % (what, scene_name(doc) if doc else None))

    def click_point(self, doc, x, y):
        ax, ay, bx, by = doc["pointToPixel"]
        px, py = ax + x * (bx - ax), ay + y * (by - ay)
        self.xdotool("mousemove", "--window", self.window, str(int(round(px))), str(int(round(py))))
        self.xdotool("click", "1")

    def click(self, doc, node):
        x0, y0, x1, y1 = node["bounds"]
        self.click_point(doc, (x0 + x1) / 2, (y0 + y1) / 2)

    def press(self, picture, what, arrived):
        """Clicks the button with the picture until the screen it leads to comes (a click in
        the window's first moments may only give it the focus)."""
        for _ in range(3):
            doc = self.tree()
            button = item(doc, picture) if doc else None
            if button:
                self.click(doc, button)
            deadline = time.time() + 5
            while time.time() < deadline:
                doc = self.tree()
                if doc and arrived(doc):
                    return
                time.sleep(0.1)
        self.wait_for(what, arrived)


def nodes(node):
    yield node
    for child in node.get("children", []):
        yield from nodes(child)


def scene_name(doc):
    scene = doc.get("scene") or {}
    kids = scene.get("children") or []
    return kids[0]["type"] if scene.get("type") == "Scene" and kids else scene.get("type")


def settled(doc, name):
    """The scene runs on its own: no fade, no cover overlay."""
    if scene_name(doc) != name:
        return False
    return not any(n["type"] in ("CoverLayer", "FadeTransition") for n in nodes(doc["scene"]))


def item(doc, picture):
    for n in nodes(doc["scene"] or {}):
        if n["type"] == "ImageMenuItem" and n["picture"] == picture and n["visible"]:
            return n
    return None


def scene_with_item(name, picture):
    return lambda doc: settled(doc, name) and item(doc, picture)


def readings(resources, grade):
    """word -> reading for every record of the grade's question file."""
    out = {}
    with open(os.path.join(resources, "data", "question%d.txt" % grade), encoding="utf-8") as f:
        for line in f:
            m = re.match(r'\s*q\d+\s*=\s*"([^"]*)"', line)
            if m:
                fields = m.group(1).split(",")
                out.setdefault(fields[0], fields[1])
    return out


def counter(doc):
    """The quiz's question number, from its "n/10" counter."""
    for n in nodes(doc["scene"]):
        if n["type"] == "Label" and n["text"] and re.fullmatch(r"\d+/10", n["text"]):
            return int(n["text"].split("/")[0])
    return None


def fish_at_rest(doc):
    """{kana: its fish's kana item} once the ten fish have stopped swimming in, else None."""
    fish, moving = {}, False
    for n in nodes(doc["scene"]):
        if n["type"] == "Menu" and 1000 <= n["tag"] < 1010 and n["visible"]:
            for part in nodes(n):
                moving = moving or part["actions"] > 0
                if part["type"] == "LabelMenuItem":
                    texts = [t["text"] for t in nodes(part) if t["type"] == "Label" and t["text"]]
                    if texts:
                        fish[texts[0]] = part
    if len(fish) < 10 or moving:
        return None
    return fish


class Sampler(threading.Thread):
    """The largest resident size of each process, read every quarter second."""

    def __init__(self, pids):
        super().__init__(daemon=True)
        self.pids = pids
        self.peak = {pid: 0 for pid in pids}
        self.running = True

    def run(self):
        while self.running:
            for pid in self.pids:
                self.peak[pid] = max(self.peak[pid], status_kb(pid, "VmRSS"))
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


def memory_over_the_play(build, env, work, words):
    data = os.path.join(work, "play")
    os.makedirs(data)
    write_store(build, data, PRESETS)
    bare = Program([os.path.join(build, "bench", "bare_sdl_loop"), str(PLAY_FRAME[0]), str(PLAY_FRAME[1]),
                    "--redraw"], env, os.path.join(work, "bare-play.log"))
    game = Game(build, env, data, os.path.join(work, "play-tree.json"), PLAY_FRAME)
    # Both windows open centred: the bare one moves out of the way of the clicks.
    for window in game.xdotool("search", "--sync", "--onlyvisible", "--pid", str(bare.pid)).split():
        game.xdotool("windowmove", window, "0", "1300")
    game.xdotool("windowraise", game.window)
    sampler = Sampler([game.pid, bare.pid])
    sampler.start()
    try:
        play(game, words)
        game_peak = max(status_kb(game.pid, "VmHWM"), sampler.peak[game.pid])
        bare_peak = max(status_kb(bare.pid, "VmHWM"), sampler.peak[bare.pid])
    finally:
        sampler.running = False
        game.stop()
        bare.stop()
    return game_peak / 1024, bare_peak / 1024


def still_home_cpu(build, env, work, seconds):
    data = os.path.join(work, "still")
    os.makedirs(data)
    write_store(build, data, "set whereFrom 2")   # home without the title's cover overlay
    w, h = str(STILL_FRAME[0]), str(STILL_FRAME[1])
    bare_idle = Program([os.path.join(build, "bench", "bare_sdl_loop"), w, h], env, os.path.join(work, "bare-idle.log"))
    game = Game(build, env, data, os.path.join(work, "still-tree.json"), STILL_FRAME, ["--start", "main"])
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
    game = Game(build, env, data, tree, frame, ["--start", "quiz", "--grade", "1", "--drill", "1"])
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
        xvfb, display = start_xvfb()
        env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy", HOME=work, XDG_DATA_HOME=work,
                   XDG_CONFIG_HOME=os.path.join(work, "config"))
        env.pop("SDL_VIDEODRIVER", None)

        game_mb, bare_mb = memory_over_the_play(build, env, work, words)
        print("peak resident memory over the play at %dx%d: game %.1f MB, bare SDL loop %.1f MB, "
              "difference %.1f MB (target <= 20)" % (PLAY_FRAME + (game_mb, bare_mb, game_mb - bare_mb)), flush=True)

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
