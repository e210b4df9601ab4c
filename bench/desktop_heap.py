#!/usr/bin/python3
"""Who holds the desktop game's heap: the play of desktop_figures.py at 480x720 in a real X
window under Xvfb, with the game's allocations recorded by heaptrack. Prints the heap at its
peak, the largest heap of each scene, and the owners of the heap: for each allocating library,
the first engine or game function on the way to it (what the game asked for), with the most
that owner held at any one time over the play.

  desktop_heap.py BUILD_DIR [--keep FILE]

--keep writes heaptrack's own recording (zstd) to FILE for heaptrack_print or heaptrack_gui.
Needs Xvfb, xdotool and heaptrack (scripts/deps/desktop.txt). Exit 0 with the figures printed,
1 when the play or the recording went wrong, 77 when Xvfb or xdotool cannot run here.
"""
import argparse
import collections
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

from desktop_figures import PLAY_FRAME, SCREEN, WAIT, play, play_store, program

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "desktop_window"))
from xgame import game_env, Game, fail, readings, scene_name, set_name, skip, start_xvfb  # noqa: E402

HEAPTRACK_LIBS = "/usr/lib/heaptrack"
PRELOAD = os.path.join(HEAPTRACK_LIBS, "libheaptrack_preload.so")
INTERPRET = os.path.join(HEAPTRACK_LIBS, "libexec", "heaptrack_interpret")
OWNERS = 20        # rows of the owners' table
STACK_DEPTH = 400  # frames heaptrack_print keeps of each allocation's way
# Frames that only pass a draw or a quad along: the owner is the function that asked for it.
PASSING = ("Node::visit", "addQuad", "Sprite::draw")


def megabytes(text):
    """heaptrack_print's sizes ("20.09M", "753.24K", "12B") in megabytes."""
    m = re.fullmatch(r"([\d.]+)([KMG]?)B?", text)
    return float(m.group(1)) * {"": 1 / (1 << 20), "K": 1 / 1024, "M": 1, "G": 1024}[m.group(2)]


def owners(report):
    """(library, owner) -> megabytes from heaptrack_print's peak consumers with their ways."""
    table = collections.Counter()
    size, frames, library = None, [], None

    def close():
        if size is None:
            return
        owner = next((re.sub(r"\(.*", "", f) for f in frames
                      if f.startswith(("eng::", "yomineko::")) and not any(p in f for p in PASSING)),
                     "(no engine or game function on the way)")
        table[(library or "?", owner)] += size

    for line in report.splitlines():
        m = re.match(r"^([\d.]+[KMG]?)B? consumed over", line)
        if m:
            close()
            size, frames, library = megabytes(m.group(1)), [], None
            continue
        if re.match(r"^[\d.]+[KMG]?B? peak memory consumed", line):
            close()
            size = None
            continue
        text = line.strip()
        if text.startswith("in "):
            library = library or os.path.basename(text[3:])
        elif text:
            frames.append(text)
    close()
    return table


def heap_over_time(massif):
    """(seconds since the start, heap megabytes) of each snapshot in heaptrack's massif file."""
    points, at = [], None
    for line in massif.splitlines():
        if line.startswith("time="):
            at = float(line[5:])
        elif line.startswith("mem_heap_B=") and at is not None:
            points.append((at, int(line[11:]) / (1 << 20)))
    return points


class SceneClock(threading.Thread):
    """The running scene, read from the game's tree every tenth of a second, by time since
    the game started."""

    def __init__(self, game, started):
        super().__init__(daemon=True)
        self.game, self.started = game, started
        self.spans = []       # (seconds, scene) at each change
        self.running = True

    def run(self):
        while self.running:
            doc = self.game.tree() if self.game.alive() else None
            name = scene_name(doc) if doc else None
            if name and (not self.spans or self.spans[-1][1] != name):
                self.spans.append((time.time() - self.started, name))
            time.sleep(0.1)

    def scene_at(self, seconds):
        name = "(starting)"
        for at, scene in self.spans:
            if at > seconds:
                break
            name = scene
        return name


def main():
    set_name("desktop heap")
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build")
    parser.add_argument("--keep", help="where to write heaptrack's recording (zstd)")
    args = parser.parse_args()
    for need in (PRELOAD, INTERPRET):
        if not os.path.exists(need):
            skip("heaptrack is not installed (scripts/install-deps installs it): no " + need)
    for tool in ("heaptrack_print", "zstd"):
        if not shutil.which(tool):
            skip(tool + " is not installed (scripts/install-deps installs heaptrack)")
    build = os.path.abspath(args.build)
    words = readings(os.path.join(build, "resources"), 1)
    work = tempfile.mkdtemp(prefix="yk-desktop-heap-")
    raw = os.path.join(work, "heap.raw")
    recording = args.keep or os.path.join(work, "heap.zst")
    xvfb = None
    try:
        xvfb, display = start_xvfb(SCREEN)
        env = game_env(display, work)
        data = play_store(build, work)
        started = time.time()
        game = Game(program(build), env, data, os.path.join(work, "play-tree.json"), PLAY_FRAME, timeout=WAIT,
                    launcher=("env", "LD_PRELOAD=" + PRELOAD, "DUMP_HEAPTRACK_OUTPUT=" + raw))
        clock = SceneClock(game, started)
        clock.start()
        try:
            play(game, words)
        finally:
            clock.running = False
            game.stop()
    finally:
        if xvfb:
            xvfb.terminate()
    try:
        with open(raw, "rb") as source, open(recording, "wb") as sink:
            interpret = subprocess.Popen([INTERPRET], stdin=source, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
            subprocess.run(["zstd", "-q"], stdin=interpret.stdout, stdout=sink, check=True)
            interpret.wait()
        massif = os.path.join(work, "massif.txt")
        common = ["heaptrack_print", "-f", recording, "--print-allocators", "0", "--print-temporary", "0",
                  "--print-leaks", "0"]
        report = subprocess.run(common + ["--print-peaks", "1", "-n", "1000", "-s", str(STACK_DEPTH)],
                                capture_output=True, text=True, check=True).stdout
        subprocess.run(common + ["--print-peaks", "0", "-M", massif], capture_output=True, check=True)
        with open(massif) as f:
            points = heap_over_time(f.read())
    except (OSError, subprocess.CalledProcessError) as e:
        fail("heaptrack's recording could not be read: %s" % e)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if not points:
        fail("heaptrack recorded nothing")

    peak_at, peak = max(points, key=lambda p: p[1])
    print("heap at its peak over the play at %dx%d: %.1f MB, %.0f s in (%s)"
          % (PLAY_FRAME + (peak, peak_at, clock.scene_at(peak_at))), flush=True)
    by_scene = collections.OrderedDict()
    for at, mb in points:
        scene = clock.scene_at(at)
        by_scene[scene] = max(by_scene.get(scene, 0.0), mb)
    print("largest heap of each scene: " + ", ".join("%s %.1f MB" % kv for kv in by_scene.items()), flush=True)
    print("the most each owner held at once (library, then what the game asked for):")
    table = owners(report)
    for (library, owner), mb in table.most_common(OWNERS):
        print("  %6.2f MB  %-28s %s" % (mb, library, owner))
    print("  %6.2f MB  in all of the %d owners" % (sum(table.values()), len(table)), flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
