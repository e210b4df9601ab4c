#!/usr/bin/python3
"""The installed desktop game in a real X window: installs the build into a temporary prefix,
starts it under Xvfb, and plays with real X input (xdotool): title, home, grade 1, drill 1,
one right answer, Escape back to the drill menu, F11 into fullscreen and out. Checks the
store afterwards and keeps a screenshot of the window.

  window_test.py BUILD_DIR OUT_DIR

Exit 0 on success, 1 on failure, 77 (skipped) when Xvfb or xdotool cannot run here.
"""
import os
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import time

from xgame import game_env, Game, fail, fish_at_rest, nodes, readings, scene_with_item, set_name, settled, start_xvfb

FRAME = (480, 720)           # window pixels: 1.5 pixels a design point
TIMEOUT = 30.0               # seconds for any one wait


def main():
    set_name("window test")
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

        xvfb, display = start_xvfb("1280x1024x24")
        env = game_env(display, work)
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
        game = Game(program, env, data, os.path.join(work, "tree.json"), FRAME, timeout=TIMEOUT)

        # Title, then home once the cover overlay has gone.
        grade1 = game.wait_for("the home screen", scene_with_item("MainScene", "menu1.png"))
        game.click(game.tree(), grade1)
        drill1 = game.wait_for("the drill menu", scene_with_item("MenuScene", "num1.png"))
        game.click(game.tree(), drill1)
        game.wait_for("the quiz", lambda d: settled(d, "DetailScene") and d)

        # The word on the card tells the reading; tap its kana's fish in order.
        def question(doc):
            for n in nodes(doc["scene"]):
                if n["type"] == "Label" and n["text"] in words:
                    fish = fish_at_rest(doc, least=2)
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
        game.wait_for("the drill menu after Escape", scene_with_item("MenuScene", "num1.png"))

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
