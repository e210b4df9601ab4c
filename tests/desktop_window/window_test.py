#!/usr/bin/python3
"""The installed desktop game in a real X window: installs the build into a temporary prefix,
starts it under Xvfb, and plays with real X input (xdotool): title, home, grade 1, drill 1,
one right answer, Escape back to the drill menu, F11 into fullscreen and out. Checks the
store afterwards and keeps a screenshot of the window.

  window_test.py BUILD_DIR OUT_DIR

Exit 0 on success, 1 on failure, 77 (skipped) when Xvfb or xdotool cannot run here.
"""
import json
import os
import re
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time

SKIP = 77
FRAME = (480, 720)           # window pixels: 1.5 pixels a design point
TIMEOUT = 30.0               # seconds for any one wait


def fail(msg):
    print("window test: FAIL: " + msg, flush=True)
    sys.exit(1)


def skip(msg):
    print("window test: SKIPPED: " + msg, flush=True)
    sys.exit(SKIP)


def start_xvfb():
    if not shutil.which("Xvfb"):
        skip("Xvfb is not installed (scripts/install-deps installs xvfb)")
    if not shutil.which("xdotool"):
        skip("xdotool is not installed (scripts/install-deps installs xdotool)")
    r, w = os.pipe()
    proc = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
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


class Game:
    def __init__(self, program, data_dir, tree_path, env):
        self.tree_path = tree_path
        self.env = env
        self.log = open(os.path.join(data_dir, "game.log"), "w")
        self.proc = subprocess.Popen([program, "--data-dir", data_dir, "--frame-size", "%dx%d" % FRAME,
                                      "--language", "ja", "--tree-dump", tree_path],
                                     env=env, stdout=self.log, stderr=subprocess.STDOUT)
        self.window = self.xdotool("search", "--sync", "--onlyvisible", "--name", "^Yomineko$").split()[0]

    def xdotool(self, *args):
        r = subprocess.run(["xdotool"] + list(args), env=self.env, capture_output=True, text=True, timeout=TIMEOUT)
        if r.returncode != 0:
            fail("xdotool %s: %s" % (" ".join(args), r.stderr.strip()))
        return r.stdout

    def tree(self):
        if self.proc.poll() is not None:
            fail("the game quit early (status %s)" % self.proc.returncode)
        try:
            with open(self.tree_path, encoding="utf-8") as f:
                return json.load(f)
        except (OSError, ValueError):
            return None

    def wait_for(self, what, test):
        deadline = time.time() + TIMEOUT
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
        fail("timed out waiting for %s (last: scene %s, window %s, fullscreen %s)" % (
            what, scene_name(doc) if doc else None, doc.get("window"), doc.get("fullscreen")))

    def click_point(self, doc, x, y):
        ax, ay, bx, by = doc["pointToPixel"]
        px, py = ax + x * (bx - ax), ay + y * (by - ay)
        self.xdotool("mousemove", "--window", self.window, str(int(round(px))), str(int(round(py))))
        self.xdotool("click", "1")

    def click(self, doc, node):
        x0, y0, x1, y1 = node["bounds"]
        self.click_point(doc, (x0 + x1) / 2, (y0 + y1) / 2)

    def key(self, name):
        self.xdotool("key", "--window", self.window, name)

    def quit(self):
        self.proc.send_signal(signal.SIGTERM)  # SDL turns it into a quit event
        try:
            return self.proc.wait(timeout=TIMEOUT)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            fail("the game did not quit on SIGTERM")


def nodes(node):
    yield node
    for child in node.get("children", []):
        yield from nodes(child)


def scene_name(doc):
    scene = doc.get("scene") or {}
    kids = scene.get("children") or []
    return kids[0]["type"] if scene.get("type") == "Scene" and kids else scene.get("type")


def item_with_picture(doc, picture):
    for n in nodes(doc["scene"] or {}):
        if n["type"] == "ImageMenuItem" and n["picture"] == picture and n["visible"]:
            return n
    return None


def only_scene(name, picture=None):
    def test(doc):
        if scene_name(doc) != name:
            return None
        if any(n["type"] in ("CoverLayer", "FadeTransition") for n in nodes(doc["scene"])):
            return None
        return item_with_picture(doc, picture) if picture else doc
    return test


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


def fish_at_rest(doc):
    """{kana: the fish's kana item} once the ten fish have stopped swimming in, else None."""
    fish, moving = {}, False
    for n in nodes(doc["scene"]):
        if n["type"] == "Menu" and 1000 <= n["tag"] < 1010 and n["visible"]:
            for part in nodes(n):
                moving = moving or part["actions"] > 0
                if part["type"] == "LabelMenuItem":
                    texts = [t["text"] for t in nodes(part) if t["type"] == "Label" and t["text"]]
                    if texts:
                        fish[texts[0]] = part
    if len(fish) < 2 or moving:
        return None
    return fish


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    build, out = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    os.makedirs(out, exist_ok=True)
    work = tempfile.mkdtemp(prefix="yk-window-")
    xvfb = None
    try:
        prefix = os.path.join(work, "prefix")
        r = subprocess.run(["cmake", "--install", build, "--prefix", prefix], capture_output=True, text=True)
        if r.returncode != 0:
            fail("cmake --install: " + r.stderr)
        program = os.path.join(prefix, "bin", "yomineko")
        resources = os.path.join(prefix, "share", "yomineko")
        words = readings(resources, 1)

        xvfb, display = start_xvfb()
        env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy", HOME=work, XDG_DATA_HOME=work,
                   XDG_CONFIG_HOME=os.path.join(work, "config"))
        env.pop("SDL_VIDEODRIVER", None)
        # In a sanitizer build the GL driver and D-Bus under SDL's window keep allocations until
        # exit, from modules unloaded by then: leak checking stays with the in-process tests.
        env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"), "detect_leaks=0"]))
        # A window manager, as on a real desktop: fullscreen and window placement are its work.
        wm = None
        if shutil.which("openbox"):
            wm = subprocess.Popen(["openbox"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            time.sleep(0.5)
        else:
            print("window test: no openbox; fullscreen is checked without a window manager", flush=True)
        data = os.path.join(work, "data")
        os.makedirs(data)
        game = Game(program, data, os.path.join(work, "tree.json"), env)

        # Title, then home once the cover overlay has gone.
        grade1 = game.wait_for("the home screen", only_scene("MainScene", "menu1.png"))
        game.click(game.tree(), grade1)
        drill1 = game.wait_for("the drill menu", only_scene("MenuScene", "num1.png"))
        game.click(game.tree(), drill1)
        game.wait_for("the quiz", only_scene("DetailScene"))

        # The word on the card tells the reading; tap its kana's fish in order.
        def question(doc):
            for n in nodes(doc["scene"]):
                if n["type"] == "Label" and n["text"] in words:
                    fish = fish_at_rest(doc)
                    return (n["text"], fish) if fish else None
            return None
        word, fish = game.wait_for("the fish at rest", question)
        reading = words[word]
        doc = game.tree()
        for kana in reading:
            if kana not in fish:
                fail("no fish carries %s of %s (%s)" % (kana, reading, word))
            game.click(doc, fish[kana])
            time.sleep(0.3)
        time.sleep(1.5)
        shot = os.path.join(out, "desktop-quiz.png")
        subprocess.run(["import", "-display", display, "-window", game.window, shot], env=env, check=False)

        # Escape is the quiz's back button: the drill menu comes back.
        game.key("Escape")
        game.wait_for("the drill menu after Escape", only_scene("MenuScene", "num1.png"))

        # F11 into fullscreen, the game laid out again at the screen's size, and back.
        game.key("F11")
        full = game.wait_for("fullscreen", lambda d: d if d["fullscreen"] and d["window"] != list(FRAME) else None)
        if full["window"] != [1280, 1024]:
            fail("fullscreen window is %s, not the screen" % full["window"])
        subprocess.run(["import", "-display", display, "-window", "root", os.path.join(out, "desktop-fullscreen.png")],
                       env=env, check=False)
        game.key("F11")
        game.wait_for("windowed again", lambda d: d if not d["fullscreen"] and d["window"] == list(FRAME) else None)

        if game.quit() != 0:
            fail("the game quit with status %s" % game.proc.returncode)

        store = sqlite3.connect(os.path.join(data, "progress.sqlite"))
        cleared = store.execute("SELECT key FROM kv WHERE key LIKE 'question1_1_%_is_clear' AND value = 1").fetchall()
        if not cleared:
            fail("no question of grade 1 drill 1 is stored as cleared after answering %s (%s)" % (word, reading))
        if not os.path.exists(os.path.join(data, "window.json")):
            fail("the window's place was not remembered")
        print("window test: answered %s (%s); cleared %s; screenshots in %s" % (word, reading, cleared[0][0], out))
        return 0
    finally:
        for proc in (locals().get("wm"),):
            if proc:
                proc.terminate()
                proc.wait()
        if xvfb:
            xvfb.terminate()
            xvfb.wait()
        if os.environ.get("YK_KEEP_WINDOW_TEST"):
            print("window test: kept " + work)
        else:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
