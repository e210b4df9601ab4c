"""The desktop game in an X display: started under Xvfb, played with real X input (xdotool)
and read through the tree it dumps every frame (--tree-dump). The window test and the desktop
figures (bench/desktop_figures.py) both drive the game through this module.

Messages start with the name the calling program sets with set_name(); fail() exits 1 and
skip() exits 77, the status CTest reads as skipped.
"""
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import time

SKIP = 77
_name = ["desktop game"]


def set_name(name):
    _name[0] = name


def fail(msg):
    print("%s: FAIL: %s" % (_name[0], msg), flush=True)
    sys.exit(1)


def skip(msg):
    print("%s: SKIPPED: %s" % (_name[0], msg), flush=True)
    sys.exit(SKIP)


def start_xvfb(screen):
    """An X server on a free display with a screen of the size given ("WxHxDEPTH"); returns
    the process and the display name. Skips when Xvfb or xdotool cannot run here."""
    if not shutil.which("Xvfb"):
        skip("Xvfb is not installed (scripts/install-deps installs xvfb)")
    if not shutil.which("xdotool"):
        skip("xdotool is not installed (scripts/install-deps installs xdotool)")
    r, w = os.pipe()
    proc = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", screen, "-nolisten", "tcp"],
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


def game_env(display, work):
    """The environment of programs in the X display: sound to SDL's dummy device (the game still
    decodes its sounds), the user's folders in work, the video driver left to SDL."""
    env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy", HOME=work, XDG_DATA_HOME=work,
               XDG_CONFIG_HOME=os.path.join(work, "config"))
    env.pop("SDL_VIDEODRIVER", None)
    return env


class Program:
    """A program in the X display with its output in a log file, stopped with SIGTERM (which
    SDL turns into a quit event)."""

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
    """The game's window at frame (pixels), its store in data, its tree dumped to tree.
    launcher goes in front of the game's command (a profiler's environment, say); the X tools
    run without it."""

    def __init__(self, program, env, data, tree, frame, extra=(), timeout=30.0, launcher=()):
        args = list(launcher) + [program, "--data-dir", data, "--frame-size", "%dx%d" % tuple(frame), "--language", "ja",
                "--tree-dump", tree] + list(extra)
        super().__init__(args, env, os.path.join(data, "game.log"))
        self.env = env
        self.tree_path = tree
        self.timeout = timeout
        self.window = self.xdotool("search", "--sync", "--onlyvisible", "--pid", str(self.pid)).split()[0]

    def xdotool(self, *args):
        r = subprocess.run(["xdotool"] + list(args), env=self.env, capture_output=True, text=True,
                           timeout=self.timeout)
        if r.returncode != 0:
            fail("xdotool %s: %s" % (" ".join(args), r.stderr.strip()))
        return r.stdout

    def tree(self):
        """The last frame's tree, or None while the file is being written."""
        if not self.alive():
            fail("the game quit early (status %s)" % self.proc.returncode)
        try:
            with open(self.tree_path, encoding="utf-8") as f:
                return json.load(f)
        except (OSError, ValueError):
            return None

    def wait_for(self, what, test, timeout=None):
        """test's first true result on a new frame; fails after timeout seconds."""
        deadline = time.time() + (timeout or self.timeout)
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
        """A click at design point (x, y) of the frame doc was dumped in."""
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

    def key(self, name):
        self.xdotool("key", "--window", self.window, name)

    def quit(self):
        """Asks the game to quit and returns its exit status."""
        self.proc.send_signal(signal.SIGTERM)
        try:
            return self.proc.wait(timeout=self.timeout)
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


def settled(doc, name):
    """The scene runs on its own: no fade, no cover overlay."""
    if scene_name(doc) != name:
        return False
    return not any(n["type"] in ("CoverLayer", "FadeTransition") for n in nodes(doc["scene"]))


def item(doc, picture):
    """The visible image button showing the picture, or None."""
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


def fish_at_rest(doc, least=10):
    """{kana: its fish's kana item} once at least `least` fish are in and none swims, else None."""
    fish, moving = {}, False
    for n in nodes(doc["scene"]):
        if n["type"] == "Menu" and 1000 <= n["tag"] < 1010 and n["visible"]:
            for part in nodes(n):
                moving = moving or part["actions"] > 0
                if part["type"] == "LabelMenuItem":
                    texts = [t["text"] for t in nodes(part) if t["type"] == "Label" and t["text"]]
                    if texts:
                        fish[texts[0]] = part
    if len(fish) < least or moving:
        return None
    return fish
