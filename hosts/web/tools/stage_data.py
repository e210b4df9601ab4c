#!/usr/bin/python3
"""Lays out the web build's data as folders for the packages a first visit loads in turn.

  base/      what the title needs besides its pictures: data, strings, property lists,
             pictures without a 4x twin, the bundled faces, and the game's own face cut
             to the characters of the title's texts (the title's face: its sources' words
             and the strings of the keys they name, and ASCII)
  2x-title/  the title's and the cover's pictures that have a 4x twin, at 2 pixels a point
  4x-title/  their twins under 4x/
  2x/, 4x/   the other scenes' pictures of each set
  extras/    the game's whole face (over the title's cut) and the sound effects
  music/     the background music

A browser downloads base and the title package of the one picture set its screen uses,
shows the title, and brings the rest of that set, extras and music while the title and
the cover play. The title's pictures are the names the title's sources use (format
patterns such as "menu%d.png" stand for their numbered pictures), but those named
with --title-later. On the way,
pictures are palette-quantised (pngquant, kept only when smaller and within
its quality floor) and the background music is re-encoded as 64 kbit/s mono
MP3: both are what a first visit downloads, and the art's flat colours and the
synthesised tunes lose nothing a player notices. Every output is redone only
when its source changed (stamps of size and time in .stamps/).

Usage: stage_data.py --resources DIR --faces DIR --out DIR --title-sources FILE...
                     [--title-later NAME...]
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

SHARP = "4x"
MUSIC = os.path.join("sound", "bgm")
SOUND = "sound"
MUSIC_KBPS = "64"
# The game's own face: the title gets it cut to the characters of the game's own texts,
# the whole face comes with extras (mounted over the cut).
GAME_FACE = os.path.join("fonts", "BRONSAFONT_B.ttf")
KINDS = ("base", "2x-title", "4x-title", "2x", "4x", "extras", "music")
PICTURE_NAME = re.compile(r'"([A-Za-z0-9_./%-]+\.(?:png|plist))"')


def title_patterns(sources, later):
    """Regular expressions of the picture names the title's sources use, but the names
    (as written there) of pictures the title can do without at first."""
    out = []
    for path in sources:
        with open(path, encoding="utf-8") as f:
            for name in PICTURE_NAME.findall(f.read()):
                if name in later:
                    continue
                parts = re.split(r"(%0?\d*d|%s)", name)
                rx = "".join(r"\d+" if p.endswith("d") and p.startswith("%") else "[a-z-]+" if p == "%s"
                             else re.escape(p) for p in parts)
                out.append(re.compile("(^|/)" + rx + "$"))
    return out


LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"')
STRING_ENTRY = re.compile(r'^\s*"((?:[^"\\]|\\.)*)"\s*=\s*"((?:[^"\\]|\\.)*)"\s*;', re.M)


def title_face_text(sources, resources):
    """The characters the title can show in the game's face: the words of its sources, the
    strings (every language) of the keys they name, and printable ASCII."""
    words = set()
    for path in sources:
        with open(path, encoding="utf-8") as f:
            words.update(LITERAL.findall(f.read()))
    chars = {chr(c) for c in range(0x20, 0x7F)}
    for w in words:
        chars.update(w)
    for root, _, names in os.walk(resources):
        for n in names:
            if n == "Localizable.strings":
                with open(os.path.join(root, n), encoding="utf-8") as f:
                    for key, value in STRING_ENTRY.findall(f.read()):
                        if key in words:
                            chars.update(value)
    return "".join(sorted(c for c in chars if c >= " "))


def is_title(rel, patterns):
    return any(p.search(rel.replace(os.sep, "/")) for p in patterns)


def plan(resources, faces, patterns):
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
                title = is_title(os.path.relpath(rel, SHARP), patterns)
                out.append((os.path.join(root, n), "4x-title" if title else "4x", rel))
            continue
        for n in names:
            rel = os.path.normpath(os.path.join(rel_root, n))
            if rel in twins:
                kind = "2x-title" if is_title(rel, patterns) else "2x"
            elif rel.startswith(MUSIC + os.sep):
                kind = "music"
            elif rel.startswith(SOUND + os.sep) or rel == GAME_FACE:
                kind = "extras"
            else:
                kind = "base"
            out.append((os.path.join(root, n), kind, rel))
            if rel == GAME_FACE:
                out.append((os.path.join(root, n), "title-face", rel))
    for n in sorted(os.listdir(faces)):
        out.append((os.path.join(faces, n), "base", os.path.join("fonts", "system", n)))
    return out


def produce(src, dst, kind, face_text):
    tmp = dst + ".tmp"
    if kind == "title-face":
        sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
        import bundle_faces  # noqa: E402 (the same cut as the bundled faces)
        bundle_faces.cut(src, tmp, set(face_text))
    elif src.endswith(".png"):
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


def folder(kind):
    """Staging folder of a kind (the title's cut of the face is part of base)."""
    return "base" if kind == "title-face" else kind


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--resources", required=True)
    ap.add_argument("--faces", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--title-sources", nargs="+", required=True, help="sources of the title and cover scenes")
    ap.add_argument("--title-later", nargs="*", default=[], help="names in those sources the title can do without at first")
    ap.add_argument("--jobs", type=int, default=6)
    args = ap.parse_args(argv)

    files = plan(args.resources, args.faces, title_patterns(args.title_sources, set(args.title_later)))
    face_text = title_face_text(args.title_sources, args.resources)
    wanted = set()
    work = []
    for src, kind, rel in files:
        dst = os.path.join(args.out, folder(kind), rel)
        wanted.add(os.path.normpath(dst))
        st = os.stat(src)
        stamp_text = "%d %d\n" % (st.st_size, st.st_mtime_ns)
        if kind == "title-face":
            stamp_text += face_text + "\n"
        stamp = os.path.join(args.out, ".stamps", kind, rel + ".stamp")
        try:
            with open(stamp) as f:
                if f.read() == stamp_text and os.path.exists(dst):
                    continue
        except OSError:
            pass
        os.makedirs(os.path.dirname(dst), exist_ok=True)
        os.makedirs(os.path.dirname(stamp), exist_ok=True)
        work.append((src, dst, kind, stamp, stamp_text))

    def run(item):
        src, dst, kind, stamp, stamp_text = item
        produce(src, dst, kind, face_text)
        with open(stamp, "w") as f:
            f.write(stamp_text)

    with ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        list(pool.map(run, work))

    # Files of sources that went away leave the staged data too.
    stamps = os.path.join(args.out, ".stamps")
    for kind in KINDS:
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
        sizes[folder(kind)] = sizes.get(folder(kind), 0) + os.path.getsize(os.path.join(args.out, folder(kind), rel))
    print("stage_data: %d files (%d redone): %s" % (
        len(files), len(work), ", ".join("%s %.1f MB" % (k, v / 1e6) for k, v in sorted(sizes.items()))))
    return 0


if __name__ == "__main__":
    sys.exit(main())
