#!/usr/bin/python3
"""A copy of the desktop game that cannot use its data folder (another copy has it open, or it
is no folder) always leaves with status 1 and says why on stderr. Under Xvfb without a window
manager it leaves at once, with no message window waited for; with openbox its message window
shows, Return closes it, and SIGTERM or SIGINT end a copy that is still waiting, window and all.

  second_copy_test.py GAME OUT_DIR

Exit 0 on success, 1 on failure, 77 (skipped) when Xvfb or xdotool cannot run here. The
message windows are kept as screenshots in OUT_DIR.
"""
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from xgame import fail, game_env, Game, scene_with_item, set_name, start_xvfb

FRAME = (480, 720)     # the first copy's window, pixels
LEAVES_WITHIN = 10.0   # seconds a refused copy may take to leave when no window can be shown
WINDOW_WITHIN = 10.0   # seconds for the message window to appear
CLOSES_WITHIN = 5.0    # seconds from Return or a signal to the copy's exit
MARK = "--drill"       # only the refused copies get it, which finds what is left of them

# (name, data folder under the work folder, what stderr says)
CASES = [
    ("in use", "data", "Yomineko is already open"),
    ("no folder", "a-file/data", "Yomineko cannot keep its progress"),
]


def windows_named(env, name):
    """Ids of the windows anywhere under the root whose name is exactly name."""
    r = subprocess.run(["xwininfo", "-root", "-tree"], env=env, capture_output=True, text=True, timeout=10)
    return {int(m.group(1), 16) for m in re.finditer(r'^\s*(0x[0-9a-f]+) "%s":' % re.escape(name), r.stdout, re.M)}


def leftovers(program):
    """Pids of refused copies (their message window's processes included) still running."""
    pids = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/cmdline" % entry, "rb") as f:
                args = f.read().split(b"\0")
        except OSError:
            continue
        if args and args[0] == program.encode() and MARK.encode() in args:
            pids.append(int(entry))
    return pids


class Copy:
    """A refused copy of the game, its stderr kept apart."""

    def __init__(self, program, env, work, folder, name):
        self.name = name
        self.err_path = os.path.join(work, "copy-%s.err" % name.replace(" ", "-"))
        self.err = open(self.err_path, "w")
        self.started = time.time()
        self.proc = subprocess.Popen([program, "--data-dir", os.path.join(work, folder), "--language", "ja",
                                      MARK, "2"], env=env, stdout=subprocess.DEVNULL, stderr=self.err)

    def wait(self, seconds, after):
        """The exit status within seconds, else fails (the copy killed first)."""
        try:
            status = self.proc.wait(timeout=seconds)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
            fail("%s: the copy was still there %.0f s after %s" % (self.name, seconds, after))
        self.err.close()
        return status

    def stderr(self):
        with open(self.err_path, encoding="utf-8", errors="replace") as f:
            return f.read()


def check_left(program, copy, status, said):
    if status != 1:
        fail("%s: the copy left with status %s, not 1 (stderr: %s)" % (copy.name, status, copy.stderr().strip()))
    if said not in copy.stderr():
        fail("%s: stderr does not say %r: %s" % (copy.name, said, copy.stderr().strip()))
    time.sleep(0.3)
    left = leftovers(program)
    if left:
        fail("%s: processes of the copy are still running: %s" % (copy.name, left))


def main():
    set_name("second copy test")
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    program, out = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    os.makedirs(out, exist_ok=True)
    work = tempfile.mkdtemp(prefix="yk-second-copy-")
    xvfb = wm = game = None
    try:
        xvfb, display = start_xvfb("1280x1024x24")
        env = game_env(display, work)
        env["ASAN_OPTIONS"] = ":".join(filter(None, [env.get("ASAN_OPTIONS"), "detect_leaks=0"]))
        data = os.path.join(work, "data")
        os.makedirs(data)
        with open(os.path.join(work, "a-file"), "w") as f:
            f.write("not a folder\n")
        game = Game(program, env, data, os.path.join(work, "tree.json"), FRAME, timeout=30.0)
        game.wait_for("the first copy's home screen", scene_with_item("MainScene", "menu1.png"))

        # No window manager: nothing would give a message window the keyboard; the copy leaves.
        for name, folder, said in CASES:
            copy = Copy(program, env, work, folder, name + " without a window manager")
            status = copy.wait(LEAVES_WITHIN, "it started")
            check_left(program, copy, status, said)
            print("second copy test: %s: status 1 after %.1f s" % (copy.name, time.time() - copy.started), flush=True)

        if not shutil.which("openbox"):
            print("second copy test: SKIPPED the message window: openbox is not installed", flush=True)
            return 0
        wm = subprocess.Popen(["openbox"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(0.5)

        # With one: the window shows until Return closes it, or a signal ends the copy.
        endings = [(name, folder, said, "Return") for name, folder, said in CASES] + [
            ("in use", "data", CASES[0][2], "SIGTERM"), ("in use", "data", CASES[0][2], "SIGINT")]
        for name, folder, said, ending in endings:
            before = windows_named(env, "Yomineko")
            copy = Copy(program, env, work, folder, "%s, %s" % (name, ending))
            deadline = time.time() + WINDOW_WITHIN
            shown = set()
            while time.time() < deadline and not shown and copy.proc.poll() is None:
                shown = windows_named(env, "Yomineko") - before
                time.sleep(0.1)
            if not shown:
                copy.proc.kill()
                fail("%s: no message window within %.0f s (status %s, stderr: %s)" % (
                    copy.name, WINDOW_WITHIN, copy.proc.poll(), copy.stderr().strip()))
            window = str(min(shown))
            time.sleep(0.5)  # drawn
            if ending == "Return":
                subprocess.run(["import", "-display", display, "-window", window,
                                os.path.join(out, "message-%s.png" % name.replace(" ", "-"))], env=env, check=False)
                subprocess.run(["xdotool", "windowfocus", "--sync", window, "key", "Return"], env=env, check=False,
                               timeout=10)
            else:
                copy.proc.send_signal(getattr(signal, ending))
            status = copy.wait(CLOSES_WITHIN, ending)
            check_left(program, copy, status, said)
            if windows_named(env, "Yomineko") - before:
                fail("%s: the message window is still there after the copy left" % copy.name)
            print("second copy test: %s: window shown, status 1 after %.1f s" % (
                copy.name, time.time() - copy.started), flush=True)

        if not game.alive():
            fail("the first copy quit while the others were refused")
        print("second copy test: screenshots in " + out)
        return 0
    finally:
        if game:
            game.stop()
        if wm:
            wm.terminate()
            wm.wait()
        if xvfb:
            xvfb.terminate()
            xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
