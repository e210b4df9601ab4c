#!/usr/bin/python3
"""Lays out the web build's data as three folders for three packages.

  base/  everything but the pictures that have a 4x twin (sounds, fonts, data,
         strings, property lists, pictures without a twin) and the bundled faces
  2x/    the pictures that have a 4x twin, at 2 pixels a point
  4x/    their twins under 4x/

A browser downloads base and the one picture set its screen uses. On the way,
pictures are palette-quantised (pngquant, kept only when smaller and within
its quality floor) and the background music is re-encoded as 64 kbit/s mono
MP3: both are what a first visit downloads, and the art's flat colours and the
synthesised tunes lose nothing a player notices. Every output is redone only
when its source changed (stamps of size and time in .stamps/).

Usage: stage_data.py --resources DIR --faces DIR --out DIR
"""

import argparse
import os
import shutil
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

SHARP = "4x"
MUSIC = os.path.join("sound", "bgm")
MUSIC_KBPS = "64"


def plan(resources, faces):
    """(source, set, relative destination) for every file of the data."""
    twins = set()
    sharp_root = os.path.join(resources, SHARP)
    for root, _, names in os.walk(sharp_root):
        for n in names:
            twins.add(os.path.relpath(os.path.join(root, n), sharp_root))
    out = []
    for root, dirs, names in os.walk(resources):
        rel_root = os.path.relpath(root, resources)
        if rel_root == SHARP or rel_root.startswith(SHARP + os.sep):
            for n in names:
                rel = os.path.normpath(os.path.join(rel_root, n))
                out.append((os.path.join(root, n), "4x", rel))
            continue
        for n in names:
            rel = os.path.normpath(os.path.join(rel_root, n))
            out.append((os.path.join(root, n), "2x" if rel in twins else "base", rel))
    for n in sorted(os.listdir(faces)):
        out.append((os.path.join(faces, n), "base", os.path.join("fonts", "system", n)))
    return out


def produce(src, dst):
    tmp = dst + ".tmp"
    if src.endswith(".png"):
        r = subprocess.run(["pngquant", "--force", "--quality=70-95", "--speed", "3", "--skip-if-larger",
                            "--strip", "--output", tmp, src], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # 98/99: the picture would lose too much or grow; it stays as it is.
        if r.returncode != 0 or not os.path.exists(tmp):
            shutil.copyfile(src, tmp)
    elif src.endswith(".mp3") and os.path.normpath(os.path.dirname(src)).endswith(MUSIC):
        subprocess.run(["lame", "--quiet", "--mp3input", "-m", "m", "--abr", MUSIC_KBPS, src, tmp], check=True)
        if os.path.getsize(tmp) >= os.path.getsize(src):
            shutil.copyfile(src, tmp)
    else:
        shutil.copyfile(src, tmp)
    os.replace(tmp, dst)


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--resources", required=True)
    ap.add_argument("--faces", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--jobs", type=int, default=6)
    args = ap.parse_args(argv)

    files = plan(args.resources, args.faces)
    wanted = set()
    work = []
    for src, kind, rel in files:
        dst = os.path.join(args.out, kind, rel)
        wanted.add(os.path.normpath(dst))
        st = os.stat(src)
        stamp_text = "%d %d\n" % (st.st_size, st.st_mtime_ns)
        stamp = os.path.join(args.out, ".stamps", kind, rel + ".stamp")
        try:
            with open(stamp) as f:
                if f.read() == stamp_text and os.path.exists(dst):
                    continue
        except OSError:
            pass
        os.makedirs(os.path.dirname(dst), exist_ok=True)
        os.makedirs(os.path.dirname(stamp), exist_ok=True)
        work.append((src, dst, stamp, stamp_text))

    def run(item):
        src, dst, stamp, stamp_text = item
        produce(src, dst)
        with open(stamp, "w") as f:
            f.write(stamp_text)

    with ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        list(pool.map(run, work))

    # Files of sources that went away leave the staged data too.
    stamps = os.path.join(args.out, ".stamps")
    for kind in ("base", "2x", "4x"):
        for root, _, names in os.walk(os.path.join(args.out, kind)):
            for n in names:
                p = os.path.normpath(os.path.join(root, n))
                if p not in wanted:
                    os.remove(p)
                    rel = os.path.relpath(p, os.path.join(args.out, kind))
                    stamp = os.path.join(stamps, kind, rel + ".stamp")
                    if os.path.exists(stamp):
                        os.remove(stamp)
    sizes = {}
    for src, kind, rel in files:
        sizes[kind] = sizes.get(kind, 0) + os.path.getsize(os.path.join(args.out, kind, rel))
    print("stage_data: %d files (%d redone): %s" % (
        len(files), len(work), ", ".join("%s %.1f MB" % (k, v / 1e6) for k, v in sorted(sizes.items()))))
    return 0


if __name__ == "__main__":
    sys.exit(main())
