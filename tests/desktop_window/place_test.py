#!/usr/bin/python3
"""The desktop window comes back where it was left: installs the build into a temporary
prefix, starts it under Xvfb with a window manager that decorates it (openbox), moves its
window, quits, and starts it three times more. Every start must open at the place the last
one left, without creeping by the frame's edges.

  place_test.py BUILD_DIR

Exit 0 on success, 1 on failure, 77 (skipped) when Xvfb, xdotool or openbox cannot run here.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

import xgame
from xgame import fail, game_env, set_name, skip, start_xvfb

TIMEOUT = 30.0
MOVED_TO = ("302", "100")    # where the window is moved, in screen pixels
STARTS = 3                   # starts after the move


class PlacedGame(xgame.Game):
    """The game without --frame-size: a start with a given size does not restore the place."""

    def __init__(self, program, env, data, tree):
        xgame.Program.__init__(self, [program, "--data-dir", data, "--language", "ja", "--tree-dump", tree], env,
                               os.path.join(data, "game.log"))
        self.env = env
        self.tree_path = tree
        self.timeout = TIMEOUT
        self.window = self.xdotool("search", "--sync", "--onlyvisible", "--pid", str(self.pid)).split()[0]

    def client_place(self):
        r = subprocess.run(["xwininfo", "-id", self.window], env=self.env, capture_output=True, text=True)
        place = {}
        for line in r.stdout.splitlines():
            for axis in ("X", "Y"):
                if "Absolute upper-left %s:" % axis in line:
                    place[axis] = int(line.split(":")[1])
        return place.get("X"), place.get("Y")


def main():
    set_name("place test")
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    if not shutil.which("openbox") or not shutil.which("xwininfo"):
        skip("no openbox or xwininfo: nothing decorates the window")
    build = os.path.abspath(sys.argv[1])
    work = tempfile.mkdtemp(prefix="yk-place-")
    xvfb = wm = None
    try:
        prefix = os.path.join(work, "prefix")
        r = subprocess.run(["cmake", "--install", build, "--prefix", prefix], capture_output=True, text=True)
        if r.returncode != 0:
            fail("cmake --install: " + r.stderr)
        program = os.path.join(prefix, "bin", "yomineko")
        xvfb, display = start_xvfb("1280x1024x24")
        env = game_env(display, work)
        env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"), "detect_leaks=0"]))
        wm = subprocess.Popen(["openbox"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(0.5)
        data = os.path.join(work, "data")
        os.makedirs(data)
        tree = os.path.join(work, "tree.json")

        def one_start(move):
            game = PlacedGame(program, env, data, tree)
            game.wait_for("the first frame", lambda d: d)
            time.sleep(1.0)    # the window manager's moves are done
            if move:
                game.xdotool("windowmove", game.window, *MOVED_TO)
                time.sleep(1.0)
            place = game.client_place()
            if game.quit() != 0:
                fail("the game quit with status %s" % game.proc.returncode)
            with open(os.path.join(data, "window.json"), encoding="utf-8") as f:
                kept = json.load(f)
            if (kept["x"], kept["y"]) != place:
                fail("window.json keeps %s,%s but the window stood at %s,%s" % (kept["x"], kept["y"], *place))
            return place

        left = one_start(move=True)
        for n in range(STARTS):
            place = one_start(move=False)
            if place != left:
                fail("start %d opened at %s,%s, not where the last one left it (%s,%s)" % (n + 1, *place, *left))
        print("place test: %d starts at %s,%s" % (STARTS, *left))
        return 0
    finally:
        if wm:
            wm.terminate()
            wm.wait()
        if xvfb:
            xvfb.terminate()
            xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
