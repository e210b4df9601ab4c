#!/usr/bin/python3
"""The desktop game's "Back up" in a real X window: under Xvfb, with real X input (xdotool),
the parents' door held open, the children's list, the backups panel, "Back up": the file
lands in the user's Documents folder (made by the game), reads as a progress file of the
child's keys, and the panel shows its full path. Keeps a screenshot of the panel.

  backup_window_test.py GAME OUT_DIR

Exit 0 on success, 1 on failure, 77 (skipped) when Xvfb or xdotool cannot run here.
"""
import glob
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

from xgame import game_env, Game, fail, nodes, set_name, settled, start_xvfb

FRAME = (480, 720)
TIMEOUT = 30.0
DOOR_HOLD = 2.4              # seconds: the door opens after two


def button_with_text(doc, text):
    for n in nodes(doc["scene"] or {}):
        if n["type"] == "LabelMenuItem" and n["visible"] and any(
                c["type"] == "Label" and c["text"] == text for c in n.get("children", [])):
            return n
    return None


def main():
    set_name("backup window test")
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    program, out = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    os.makedirs(out, exist_ok=True)
    work = tempfile.mkdtemp(prefix="yk-backup-window-")
    xvfb = None
    try:
        xvfb, display = start_xvfb("1280x1024x24")
        env = game_env(display, work)
        env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"), "detect_leaks=0"]))
        data = os.path.join(work, "data")
        os.makedirs(data)
        game = Game(program, env, data, os.path.join(work, "tree.json"), FRAME, extra=["--start", "main", "--grade", "3"],
                    timeout=TIMEOUT)

        home = game.wait_for("the home screen", lambda d: settled(d, "MainScene") and d)
        door = next((n for n in nodes(home["scene"]) if n["type"] == "ParentsDoor"), None)
        if not door:
            fail("no parents' door on the home screen")
        x0, y0, x1, y1 = door["bounds"]
        ax, ay, bx, by = home["pointToPixel"]
        px, py = ax + (x0 + x1) / 2 * (bx - ax), ay + (y0 + y1) / 2 * (by - ay)
        game.xdotool("mousemove", "--window", game.window, str(int(round(px))), str(int(round(py))))
        game.xdotool("mousedown", "1")
        time.sleep(DOOR_HOLD)
        game.xdotool("mouseup", "1")
        game.wait_for("the progress picture", lambda d: settled(d, "ProgressScene") and d)

        for text, what in (("こども ▼", "the children's list"), ("バックアップ", "the backups panel"),
                           ("保存", "the status")):
            button = game.wait_for(what + " button", lambda d: button_with_text(d, text))
            game.click(game.tree(), button)
            time.sleep(0.5)

        documents = os.path.join(work, "Documents")
        files = []
        deadline = time.time() + TIMEOUT
        while time.time() < deadline and not files:
            files = glob.glob(os.path.join(documents, "yomineko-*.yomineko"))
            time.sleep(0.2)
        if not files:
            fail("no progress file in %s" % documents)
        with open(files[0], encoding="utf-8") as f:
            made = json.load(f)
        if made.get("yomineko") != "progress" or made["progress"].get("selectedGrade") != 3:
            fail("the file is not the child's progress: %s" % json.dumps(made)[:200])
        shown = game.wait_for("the file's path on the panel", lambda d: any(
            n["type"] == "Label" and n["text"] and os.path.basename(files[0]) in n["text"].replace("\n", "")
            for n in nodes(d["scene"])))
        if not shown:
            fail("the panel does not show where the file went")
        subprocess.run(["import", "-display", display, "-window", game.window, os.path.join(out, "desktop-backup.png")],
                       env=env, check=False)
        if game.quit() != 0:
            fail("the game quit with status %s" % game.proc.returncode)
        print("backup window test: %s (%d bytes)" % (files[0], os.path.getsize(files[0])))
        return 0
    finally:
        if xvfb:
            xvfb.terminate()
            xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
