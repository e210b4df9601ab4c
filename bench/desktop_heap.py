#!/usr/bin/python3
"""The desktop game's own memory: the play of desktop_figures.py at 480x720 in a real X window
under Xvfb, twice. First as it is, for the game's proportional set size (PSS) and its picture
memory (its own pixels and the renderer's copies, from its tree dump); then with its
allocations recorded by heaptrack (which adds much of its own, so PSS is not taken there).
Prints the three figures the game is held to, at their peaks over the play:

  heap outside the GL driver <= 20 MB   (what the software GL driver allocates -- its context,
                                          per-draw buffers, texture copies -- is the driver's)
  picture memory             <= 16 MB
  desktop PSS                <= 80 MB

then the whole heap at its peak, the largest heap of each scene, and the owners of the heap:
for each allocating library, the first engine or game function on the way to it (what the
game asked for), with what that owner held at the heap's peak.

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
PEAKS = 100000     # every allocation site, so the GL driver's share is whole
# Frames that only pass a draw or a quad along: the owner is the function that asked for it.
PASSING = ("Node::visit", "addQuad", "Sprite::draw")
# Libraries of the GL driver (Mesa's software rasteriser and what it loads): memory allocated
# with one of them on the way is the driver's, not the game's.
GL_DRIVER = re.compile(r"(_dri\.so|libgallium|libGLX|libGL\.so|libEGL|libglapi|libLLVM|libOpenGL)")
HEAP_LIMIT, PICTURE_LIMIT, PSS_LIMIT = 20, 16, 80  # MB


def megabytes(text):
    """heaptrack_print's sizes ("20.09M", "753.24K", "12B") in megabytes."""
    m = re.fullmatch(r"([\d.]+)([KMG]?)B?", text)
    return float(m.group(1)) * {"": 1 / (1 << 20), "K": 1 / 1024, "M": 1, "G": 1024}[m.group(2)]


def owners(report):
    """(library, owner) -> megabytes from heaptrack_print's peak consumers with their ways, and
    the megabytes of those ways that go through the GL driver."""
    table = collections.Counter()
    driver = 0.0
    size, frames, library, gl = None, [], None, False

    def close():
        nonlocal driver
        if size is None:
            return
        owner = next((re.sub(r"\(.*", "", f) for f in frames
                      if f.startswith(("eng::", "yomineko::")) and not any(p in f for p in PASSING)),
                     "(no engine or game function on the way)")
        table[(library or "?", owner)] += size
        if gl:
            driver += size

    for line in report.splitlines():
        m = re.match(r"^([\d.]+[KMG]?)B? consumed over", line)
        if m:
            close()
            size, frames, library, gl = megabytes(m.group(1)), [], None, False
            continue
        if re.match(r"^[\d.]+[KMG]?B? peak memory consumed", line):
            close()
            size = None
            continue
        text = line.strip()
        if text.startswith("in "):
            library = library or os.path.basename(text[3:])
            gl = gl or bool(GL_DRIVER.search(os.path.basename(text[3:])))
        elif text:
            frames.append(text)
    close()
    return table, driver


def total_peak(report):
    """heaptrack_print's own peak of the whole heap, in megabytes (None when missing)."""
    m = re.search(r"^peak heap memory consumption: ([\d.]+[KMG]?)B?", report, re.M)
    return megabytes(m.group(1)) if m else None


def pss_kb(pid):
    """The process's proportional set size, from smaps_rollup (0 when gone)."""
    try:
        with open("/proc/%d/smaps_rollup" % pid) as f:
            for line in f:
                if line.startswith("Pss:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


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

    def __init__(self, game, started, memory=False):
        super().__init__(daemon=True)
        self.game, self.started = game, started
        self.spans = []       # (seconds, scene) at each change
        self.memory = memory  # also the largest PSS and picture memory, with their scenes
        self.pss = (0, None)
        self.pictures = (0, None, 0, 0)  # bytes in all, scene, pixels, renderer copies
        self.running = True

    def run(self):
        while self.running:
            doc = self.game.tree() if self.game.alive() else None
            name = scene_name(doc) if doc else None
            if name and (not self.spans or self.spans[-1][1] != name):
                self.spans.append((time.time() - self.started, name))
            if self.memory and self.game.alive():
                kb = pss_kb(self.game.pid)
                if kb > self.pss[0]:
                    self.pss = (kb, name)
                pictures = doc.get("pictureBytes") if doc else None
                if pictures and pictures["pixels"] + pictures["copies"] > self.pictures[0]:
                    self.pictures = (pictures["pixels"] + pictures["copies"], name, pictures["pixels"],
                                     pictures["copies"])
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
        # The play as it is: PSS and picture memory.
        data = play_store(build, os.path.join(work, "plain"))
        game = Game(program(build), env, data, os.path.join(work, "plain-tree.json"), PLAY_FRAME, timeout=WAIT)
        plain = SceneClock(game, time.time(), memory=True)
        plain.start()
        try:
            play(game, words)
        finally:
            plain.running = False
            plain.join()
            game.stop()
        # The play under heaptrack: the heap.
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
        report = subprocess.run(common + ["--print-peaks", "1", "-n", str(PEAKS), "-s", str(STACK_DEPTH)],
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

    table, driver = owners(report)
    peak_at, peak = max(points, key=lambda p: p[1])
    whole = total_peak(report) or peak
    print("the game's own memory over the play at %dx%d, at its peaks:" % PLAY_FRAME)
    print("  heap outside the GL driver %.1f MB (target <= %d): the heap's peak %.1f MB less the GL "
          "driver's %.1f MB" % (whole - driver, HEAP_LIMIT, whole, driver))
    print("  picture memory %.1f MB (target <= %d): %.1f MB of pixels and %.1f MB of renderer copies (%s)"
          % (plain.pictures[0] / (1 << 20), PICTURE_LIMIT, plain.pictures[2] / (1 << 20),
             plain.pictures[3] / (1 << 20), plain.pictures[1]))
    print("  desktop PSS %.1f MB (target <= %d) (%s)" % (plain.pss[0] / 1024, PSS_LIMIT, plain.pss[1]), flush=True)
    print("heap at its peak over the play at %dx%d: %.1f MB, %.0f s in (%s)"
          % (PLAY_FRAME + (peak, peak_at, clock.scene_at(peak_at))), flush=True)
    by_scene = collections.OrderedDict()
    for at, mb in points:
        scene = clock.scene_at(at)
        by_scene[scene] = max(by_scene.get(scene, 0.0), mb)
    print("largest heap of each scene: " + ", ".join("%s %.1f MB" % kv for kv in by_scene.items()), flush=True)
    print("what each owner held at the heap's peak (library, then what the game asked for):")
    for (library, owner), mb in table.most_common(OWNERS):
        print("  %6.2f MB  %-28s %s" % (mb, library, owner))
    print("  %6.2f MB  in all of the %d owners" % (sum(table.values()), len(table)), flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
