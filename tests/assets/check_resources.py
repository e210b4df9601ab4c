#!/usr/bin/python3
"""Checks the built resource tree against the files the scenes load.

  check_resources.py RESOURCE_DIR

- every named picture, sheet, particle file and sound is found through the search paths
  (the same folders, in the same order, as the game's start-up sets);
- the labels' font is there;
- every picture is a PNG with even pixel sizes (content scale 2);
- sprite sheets parse, hold exactly the frames the cat animations ask for, and every frame
  lies inside a texture that exists and has the stated size;
- particle files parse, carry the emitter keys and a texture that exists and decodes;
- sounds decode (soxi), nothing clips; by the EBU R128 meter (ffmpeg's ebur128 filter)
  every effect is within 3 dB of the others and above every piece of music; music loops
  last 60 s or more and join end to start without a fade or a click;
- no picture, sheet or sound name is in two search folders (the later one would never show);
- no picture or sheet frame has visible pixels on its outer edge (a drawing cut by its
  canvas), except the few drawn edge to edge on purpose;
- every picture and sheet has its 4x twin under 4x/ with exactly twice the pixels, so the
  dense screens' set lays out the same;
- the whole tree stays within 20 MB.
Prints one line per failure and "N passed, N failed" at the end.
"""
import array
import base64
import gzip
import os
import plistlib
import re
import struct
import subprocess
import sys

SEARCH = ["", "item", "data", "anime", "anime2", "images", "link", "util", "fonts", "res",
          "illust", "score", "sound", "sound/action", "sound/bgm", "utilities_images"]

def series(fmt, a, b):
    return [fmt % i for i in range(a, b + 1)]

LANGS = ["ja", "en", "zh"]

PICTURES = (
    # quiz screen, answering and result
    ["back2.png", "hukidashi_3.png", "btn_back.png", "btn_skip.png", "timeback.png", "bell1.png",
     "bell2.png", "cloud4.png", "nekoanime1_00.png", "nekoanime5.png", "fish4.png", "collect2.png",
     "btn_close2.png", "btn_onemore.png", "score.png", "bard1.png", "bard2.png"]
    + series("menu%d.png", 1, 6) + series("cloud%d.png", 1, 3)
    + ["bird%d_%d.png" % (k, f) for k in (1, 2) for f in (1, 2, 3)]
    + series("score%d.png", 0, 9) + series("neko_score%d.png", 1, 3)
    # drill menu, results, cat growth
    + ["back1.png", "brock.png", "nekoanime2_00.png", "hukidashi_2.png", "hand-down.png",
       "nekoanime4_0.png", "plate.png", "bar.png", "icon-reset.png", "fish1.png", "fish2.png",
       "itemget.png"]
    + series("nekoanime2_0%d.png", 1, 6) + series("num%d.png", 1, 30) + series("stamp%d.png", 1, 3)
    + series("item%d.png", 1, 11) + series("item%d_L.png", 1, 11) + series("master%d.png", 1, 6)
    + series("nekoanime4_%d.png", 1, 10)
    # title and grade selection
    + ["coverOrvik.png", "top.png", "nekoanime3_0.png", "icon-orvik.png"]
    + series("nekoanime3_%d.png", 1, 13) + series("menu%d_2.png", 1, 6)
    # dialog and web page
    + ["util/modalwindow.png", "util/btn_modalclose.png", "util/btn_close.png", "util/orviklogo.png"]
    + ["util/btn_yes_%s.png" % l for l in LANGS] + ["util/btn_no_%s.png" % l for l in LANGS]
    + ["util/btn_close_%s.png" % l for l in LANGS]
)

SHEETS = {
    "Untitled-0001-default.plist": ["nekoanime1_00.png"] + series("nekoanime1_0%d.png", 1, 15),
    "Untitled 2-0001-default.plist": series("nekoanime1_0%d.png", 16, 22),
}

PARTICLES = series("particle%d.plist", 1, 3) + ["Untitled_1.plist", "complete.plist"]

MUSIC = series("bgm_%d.mp3", 1, 3)
EFFECTS = ["fish_arrival.mp3", "ring.mp3", "bad_answer.mp3", "Cat_Reeaarrr_1.mp3",
           "fish_gowing_away.mp3", "CatGrowlEating_42.mp3", "achieve-score_announcement.mp3",
           "8bit_App_Game_Success.mp3", "sound_-_success.mp3", "game_app_-_game_over.mp3",
           "Cat_Meow_5.mp3", "Cat_purring.mp3", "bubble.mp3", "Cat_eating_fish_column.mp3",
           "Enchanted_Multimedia_Success.mp3", "Level_Completed.mp3", "eyes_movement.mp3",
           "Cat_Meow.mp3"]

EMITTER_KEYS = ["maxParticles", "duration", "emitterType", "angle", "angleVariance", "speed",
                "speedVariance", "particleLifespan", "particleLifespanVariance",
                "startParticleSize", "finishParticleSize", "startColorRed", "startColorGreen",
                "startColorBlue", "startColorAlpha", "finishColorRed", "finishColorGreen",
                "finishColorBlue", "finishColorAlpha", "gravityx", "gravityy",
                "sourcePositionVariancex", "sourcePositionVariancey", "blendFuncSource",
                "blendFuncDestination", "textureFileName"]

TREE_LIMIT = 20 * 1024 * 1024

# The dense screens' picture set, a mirror of the tree's pictures and sheets at 4x.
SHARP = "4x"
# Pictures drawn edge to edge on purpose: the full-screen backdrops, the ground strip along
# the bottom of the screen and the plate's pole, which is stretched to its length.
BLEEDS = {"back1.png", "back2.png", "coverOrvik.png", "top.png", "brock.png", "bar.png"}
# Alpha (of 255) from which an edge pixel counts as drawn: fainter is the last trace of a
# glow or of antialiasing.
EDGE_ALPHA = 8


class Check:
    def __init__(self, root):
        self.root = root
        self.passed = 0
        self.failed = 0

    def ok(self, cond, what):
        if cond:
            self.passed += 1
        else:
            self.failed += 1
            print("FAIL: " + what)
        return cond

    def find(self, name):
        for d in SEARCH:
            p = os.path.join(self.root, d, name)
            if os.path.isfile(p):
                return p
        return None


def png_size(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", data[16:24])


def parse_pair(text):
    nums = [int(float(x)) for x in re.findall(r"-?\d+(?:\.\d+)?", text)]
    return nums


def check_pictures(c):
    for name in PICTURES:
        p = c.find(name)
        if not c.ok(p is not None, "picture %s not found in the search paths" % name):
            continue
        with open(p, "rb") as f:
            size = png_size(f.read(32))
        if c.ok(size is not None, "%s is not a PNG" % name):
            c.ok(size[0] % 2 == 0 and size[1] % 2 == 0 and size[0] > 0,
                 "%s has odd or empty pixel size %s (content scale 2)" % (name, size))


# Pictures whose size the scenes' placing formulas turn into the layout: the largest size
# (points; None = free) at which each still fits where it is drawn.
LAYOUT_LIMITS = [
    # quiz guide: centred half its height under the middle, its top must stay under the word
    ("hukidashi_3.png", None, 76),
    # drill menu balloon hangs from y 103 over the plate (y 69 to 93): short and narrow
    ("hukidashi_2.png", 112, 34),
    # web notice at 0.95 and narrow dialog at 0.8 inside a visible width of 221.5
    ("util/modalwindow.png", 230, 220),
    # Yes/No 100 apart must sit inside the dialog window drawn at 0.8 (184 points)
    ] + [("util/btn_%s_%s.png" % (b, l), 76, None) for b in ("yes", "no") for l in ("ja", "en", "zh")] + [
    # grade complete picture centred on a 221.5-point wide phone
    ] + [("master%d.png" % n, 215, None) for n in range(1, 7)] + [
    # narrow drill menu: the back button at its width/2 + 35 must end before the grade title
    # (menu%d.png at 0.8 centred on x 160 starts at 116)
    ("btn_back.png", 81, None),
    # grade buttons two rows one height apart at a quarter of a 426.7-point tablet screen;
    # the lower row must stay above the brand button, whose top is its height + 19 above the bottom
    ] + [(f % n, 110, 51) for f in ("menu%d.png", "menu%d_2.png") for n in range(1, 7)] + [
    ("icon-orvik.png", None, 17),
]

# Pictures that must be at least this large (points; None = free).
LAYOUT_MINIMUMS = [
    # the cover is drawn unscaled and centred: it fills a 2:3 screen
    ("coverOrvik.png", 320, 480),
    # centred 20 points left of its drill, with the glove drawn 20 right of the picture's centre
    ("hand-down.png", 76, None),
    # still a clear tap target
    ("btn_back.png", 64, 30),
]


def check_layout_sizes(c):
    for name, max_w, max_h in LAYOUT_LIMITS:
        p = c.find(name)
        if p is None:
            continue  # reported by check_pictures
        with open(p, "rb") as f:
            size = png_size(f.read(32))
        if size is None:
            continue
        w, h = size[0] / 2.0, size[1] / 2.0
        c.ok((max_w is None or w <= max_w) and (max_h is None or h <= max_h),
             "%s is %g x %g points, the layout allows %s x %s" % (name, w, h, max_w, max_h))
    for name, min_w, min_h in LAYOUT_MINIMUMS:
        p = c.find(name)
        if p is None:
            continue
        with open(p, "rb") as f:
            size = png_size(f.read(32))
        if size is None:
            continue
        w, h = size[0] / 2.0, size[1] / 2.0
        c.ok((min_w is None or w >= min_w) and (min_h is None or h >= min_h),
             "%s is %g x %g points, the layout needs at least %s x %s" % (name, w, h, min_w, min_h))


def check_fonts(c):
    p = c.find("BRONSAFONT_B.ttf")
    if c.ok(p is not None, "font BRONSAFONT_B.ttf not found in the search paths"):
        with open(p, "rb") as f:
            magic = f.read(4)
        c.ok(magic in (b"\x00\x01\x00\x00", b"OTTO", b"true"), "BRONSAFONT_B.ttf is not a TrueType font")


def check_sheets(c):
    for plist_name, frames in SHEETS.items():
        p = c.find(plist_name)
        if not c.ok(p is not None, "sheet %s not found" % plist_name):
            continue
        try:
            with open(p, "rb") as f:
                sheet = plistlib.load(f)
        except Exception as e:  # a broken file is one failure, the check goes on
            c.ok(False, "sheet %s does not parse: %s" % (plist_name, e))
            continue
        meta = sheet.get("metadata", {})
        c.ok(meta.get("format") == 2, "%s: metadata format is not 2" % plist_name)
        tex = os.path.join(os.path.dirname(p), meta.get("textureFileName", ""))
        if not c.ok(os.path.isfile(tex), "%s: texture %s missing" % (plist_name, tex)):
            continue
        with open(tex, "rb") as f:
            tsize = png_size(f.read(32))
        c.ok(tsize is not None and list(tsize) == parse_pair(meta.get("size", "")),
             "%s: texture size %s differs from metadata %s" % (plist_name, tsize, meta.get("size")))
        have = sheet.get("frames", {})
        c.ok(sorted(have) == sorted(frames), "%s: frames %s, want %s" % (plist_name, sorted(have), sorted(frames)))
        for name in frames:
            fr = have.get(name)
            if not c.ok(fr is not None, "%s: frame %s missing" % (plist_name, name)):
                continue
            x, y, w, h = parse_pair(fr.get("frame", ""))
            c.ok(w > 0 and h > 0 and x + w <= tsize[0] and y + h <= tsize[1],
                 "%s: frame %s {%d,%d,%d,%d} outside the texture" % (plist_name, name, x, y, w, h))
            if not c.ok("offset" in fr and "rotated" in fr and "sourceSize" in fr,
                        "%s: frame %s lacks offset/rotated/sourceSize" % (plist_name, name)):
                continue
            # A packed part of a larger frame lies inside that frame.
            sw, sh = parse_pair(fr["sourceSize"])
            ox, oy = parse_pair(fr["offset"])
            c.ok(sw >= w and sh >= h and 2 * abs(ox) <= sw - w and 2 * abs(oy) <= sh - h,
                 "%s: frame %s {%d,%d} at offset {%d,%d} is not inside its source size {%d,%d}"
                 % (plist_name, name, w, h, ox, oy, sw, sh))
    # The quiz's sad cat swaps its texture, so its two pictures must be the same size.
    a, b = c.find("nekoanime1_00.png"), c.find("nekoanime5.png")
    if a and b:
        with open(a, "rb") as f1, open(b, "rb") as f2:
            c.ok(png_size(f1.read(32)) == png_size(f2.read(32)), "nekoanime1_00.png and nekoanime5.png differ in size")


def check_particles(c):
    for name in PARTICLES:
        p = c.find(name)
        if not c.ok(p is not None, "particle file %s not found" % name):
            continue
        try:
            with open(p, "rb") as f:
                em = plistlib.load(f)
        except Exception as e:
            c.ok(False, "particle file %s does not parse: %s" % (name, e))
            continue
        missing = [k for k in EMITTER_KEYS if k not in em]
        c.ok(not missing, "%s lacks %s" % (name, missing))
        c.ok(em.get("maxParticles", 0) > 0 and em.get("particleLifespan", 0) > 0,
             "%s emits nothing" % name)
        tex = em.get("textureFileName", "")
        c.ok(c.find(tex) is not None, "%s: texture %s not found" % (name, tex))
        if "textureImageData" in em:
            try:
                data = gzip.decompress(base64.b64decode(em["textureImageData"]))
                c.ok(png_size(data) is not None, "%s: embedded texture is not a PNG" % name)
            except Exception as e:
                c.ok(False, "%s: embedded texture does not decode: %s" % (name, e))


# Effects may differ this much in integrated loudness (LU), and must sit this far above the
# loudest piece of music.
EFFECT_SPREAD = 3.0
EFFECTS_OVER_MUSIC = 3.0
MUSIC_MIN_SECONDS = 60.0
# At the loop point the 5 ms on either side must keep this share of the level of the 50 ms
# around them: a fade out and in drops it to a few hundredths.
SEAM_LEVEL = 0.3


def sound_stats(path):
    dur = float(subprocess.run(["soxi", "-D", path], capture_output=True, text=True, check=True).stdout)
    st = subprocess.run(["sox", path, "-n", "stat"], capture_output=True, text=True).stderr
    peak = float(re.search(r"Maximum amplitude:\s+(-?[\d.]+)", st).group(1))
    low = float(re.search(r"Minimum amplitude:\s+(-?[\d.]+)", st).group(1))
    return dur, max(peak, -low)


def loudness(path):
    """(integrated loudness LUFS, true peak dBTP) by ffmpeg's EBU R128 meter."""
    err = subprocess.run(["ffmpeg", "-hide_banner", "-nostats", "-i", path, "-af", "ebur128=peak=true",
                          "-f", "null", "-"], capture_output=True, text=True, check=True).stderr
    summary = err[err.rindex("Summary:"):]
    lufs = float(re.search(r"I:\s+(-?[\d.]+) LUFS", summary).group(1))
    peak = re.search(r"Peak:\s+(-?[\d.]+|-inf) dBFS", summary).group(1)
    return lufs, float(peak)


def decoded(path):
    """Mono 16-bit samples as a player decodes them (the encoder's delay and padding dropped)."""
    raw = subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-i", path, "-f", "s16le",
                          "-ac", "1", "-"], capture_output=True, check=True).stdout
    x = array.array("h")
    x.frombytes(raw[:len(raw) // 2 * 2])
    return x


def seam(samples, rate=44100):
    """(level kept at the loop point, jump across it / largest step near it)."""
    short, wide = rate // 200, rate // 20
    rms = lambda a: (sum(v * v for v in a) / max(1, len(a))) ** 0.5
    end, start = samples[-short:], samples[:short]
    kept = min(rms(end) / max(1e-9, rms(samples[-wide:])), rms(start) / max(1e-9, rms(samples[:wide])))
    near = list(samples[-wide:]) + list(samples[:wide])
    step = max(abs(b - a) for a, b in zip(near, near[1:]) if (a, b) != (near[wide - 1], near[wide]))
    return kept, abs(samples[0] - samples[-1]) / max(1, step)


def check_sounds(c):
    table = []
    for name in MUSIC + EFFECTS:
        p = c.find(name)
        if not c.ok(p is not None, "sound %s not found" % name):
            continue
        c.ok(os.path.dirname(p).endswith("sound/bgm" if name in MUSIC else "sound/action"),
             "%s is not in sound/%s" % (name, "bgm" if name in MUSIC else "action"))
        try:
            dur, peak = sound_stats(p)
            lufs, true_peak = loudness(p)
        except Exception as e:
            c.ok(False, "sound %s does not decode: %s" % (name, e))
            continue
        table.append((name, lufs, true_peak, dur))
        c.ok(dur > 0.1, "%s is empty (%.2f s)" % (name, dur))
        c.ok(peak < 0.999, "%s clips (peak %.3f)" % (name, peak))
        if name in MUSIC:
            c.ok(dur >= MUSIC_MIN_SECONDS, "%s loops after %.1f s, want %g s or more" % (name, dur, MUSIC_MIN_SECONDS))
            kept, jump = seam(decoded(p))
            c.ok(kept >= SEAM_LEVEL, "%s dips at its loop point (%.2f of the level around it)" % (name, kept))
            c.ok(jump <= 1.5, "%s clicks at its loop point (a jump %.1f times the largest step near it)"
                 % (name, jump))
        else:
            c.ok(dur <= 5.0, "%s lasts %.1f s, too long for an effect" % (name, dur))
    for name, lufs, true_peak, dur in table:
        print("loudness: %-36s %6.1f LUFS %6.1f dBTP %6.2f s" % (name, lufs, true_peak, dur))
    fx = [(lufs, name) for name, lufs, _, _ in table if name in EFFECTS]
    music = [(lufs, name) for name, lufs, _, _ in table if name in MUSIC]
    if fx:
        c.ok(max(fx)[0] - min(fx)[0] <= EFFECT_SPREAD, "effects differ by %.1f dB in loudness (%s %.1f, %s %.1f), "
             "want %g or less" % (max(fx)[0] - min(fx)[0], max(fx)[1], max(fx)[0], min(fx)[1], min(fx)[0], EFFECT_SPREAD))
    if fx and music:
        c.ok(min(fx)[0] - max(music)[0] >= EFFECTS_OVER_MUSIC, "the quietest effect (%s, %.1f LUFS) is not %g dB "
             "above the music (%s, %.1f LUFS)" % (min(fx)[1], min(fx)[0], EFFECTS_OVER_MUSIC, max(music)[1], max(music)[0]))


def check_no_shadowing(c):
    """A name in two search folders would show the first one only: each name lives once."""
    seen = {}
    for d in SEARCH[1:]:
        folder = os.path.join(c.root, d)
        if not os.path.isdir(folder):
            continue
        for f in os.listdir(folder):
            if os.path.isfile(os.path.join(folder, f)) and f.lower().endswith((".png", ".plist", ".mp3")):
                c.ok(f not in seen, "%s is in both %s and %s" % (f, seen.get(f), d))
                seen.setdefault(f, d)


def picture_files(root):
    """Every PNG of the tree by path relative to root, the 4x mirror apart."""
    out = []
    for d, dirs, files in os.walk(root):
        if d == root and SHARP in dirs:
            dirs.remove(SHARP)
        for f in files:
            if f.lower().endswith(".png"):
                out.append(os.path.relpath(os.path.join(d, f), root))
    return sorted(out)


def sheet_frames(plist_path):
    """(texture path, {frame name: (x, y, w, h)}) of a format-2 sheet, or None."""
    try:
        with open(plist_path, "rb") as f:
            sheet = plistlib.load(f)
        tex = os.path.join(os.path.dirname(plist_path), sheet["metadata"]["textureFileName"])
        return tex, {n: tuple(parse_pair(fr["frame"])) for n, fr in sheet["frames"].items()}
    except Exception:
        return None  # reported by check_sheets


def particle_textures(root):
    names = set()
    for name in PARTICLES:
        p = os.path.join(root, "res", name)
        try:
            with open(p, "rb") as f:
                names.add(plistlib.load(f).get("textureFileName", ""))
        except Exception:
            pass
    return names


def edge_alphas(image, box):
    """Highest alpha on each side (top, bottom, left, right) of box = (x, y, w, h)."""
    x, y, w, h = box
    a = image.getchannel("A")
    sides = {"top": (x, y, x + w, y + 1), "bottom": (x, y + h - 1, x + w, y + h),
             "left": (x, y, x + 1, y + h), "right": (x + w - 1, y, x + w, y + h)}
    return {side: a.crop(r).getextrema()[1] for side, r in sides.items()}


def check_edges(c):
    """A drawing cut by its canvas shows a straight edge on screen (a tail, a foot, a cloud)."""
    from PIL import Image
    for tree in (c.root, os.path.join(c.root, SHARP)):
        if not os.path.isdir(tree):
            continue
        sheets = {}  # texture path -> (sheet name, frames)
        for plist_name in SHEETS:
            found = c.find(plist_name)
            got = found and sheet_frames(os.path.join(tree, os.path.relpath(found, c.root)))
            if got:
                sheets[os.path.normpath(got[0])] = (plist_name, got[1])
        for rel in picture_files(tree):
            name = os.path.basename(rel)
            if name in BLEEDS:
                continue
            path = os.path.normpath(os.path.join(tree, rel))
            try:
                image = Image.open(path).convert("RGBA")
            except Exception as e:
                c.ok(False, "%s does not decode: %s" % (rel, e))
                continue
            if path in sheets:
                boxes = [("%s frame %s" % (sheets[path][0], n), r) for n, r in sorted(sheets[path][1].items())]
            else:
                boxes = [(rel, (0, 0) + image.size)]
            where = "" if tree == c.root else SHARP + "/"
            for label, box in boxes:
                cut = {side: a for side, a in edge_alphas(image, box).items() if a >= EDGE_ALPHA}
                c.ok(not cut, "%s%s is cut by its canvas: %s" % (
                    where, label, ", ".join("%s edge alpha %d" % kv for kv in sorted(cut.items()))))


def check_sharp_twins(c):
    """Each picture's 4x twin has exactly twice its pixels, each sheet frame twice its rect."""
    sharp = os.path.join(c.root, SHARP)
    if not c.ok(os.path.isdir(sharp), "no %s picture set in the tree" % SHARP):
        return
    particles = particle_textures(c.root)
    for rel in picture_files(c.root):
        if os.path.basename(rel) in particles:
            continue  # drawn at the particle's size in points whatever its pixels
        twin = os.path.join(sharp, rel)
        if not c.ok(os.path.isfile(twin), "%s has no %s twin" % (rel, SHARP)):
            continue
        with open(os.path.join(c.root, rel), "rb") as f1, open(twin, "rb") as f2:
            a, b = png_size(f1.read(32)), png_size(f2.read(32))
        c.ok(a and b and (b[0], b[1]) == (2 * a[0], 2 * a[1]),
             "%s is %s pixels, its %s twin %s (want twice)" % (rel, a, SHARP, b))
    for plist_name in SHEETS:
        base, twin = c.find(plist_name), os.path.join(sharp, "anime", plist_name)
        if base is None or not c.ok(os.path.isfile(twin), "sheet %s has no %s twin" % (plist_name, SHARP)):
            continue
        a, b = sheet_frames(base), sheet_frames(twin)
        if not c.ok(a is not None and b is not None, "sheet %s or its twin does not parse" % plist_name):
            continue
        want = {n: tuple(2 * v for v in r) for n, r in a[1].items()}
        c.ok(b[1] == want, "sheet %s: the %s frames are not the 2x frames doubled" % (plist_name, SHARP))


def check_tree_size(c):
    total = 0
    for d, _, files in os.walk(c.root):
        for f in files:
            total += os.path.getsize(os.path.join(d, f))
    c.ok(total <= TREE_LIMIT, "resource tree is %.1f MB, limit 20 MB" % (total / 1048576.0))


def main():
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    c = Check(sys.argv[1])
    for step in (check_pictures, check_layout_sizes, check_fonts, check_sheets, check_particles, check_sounds,
                 check_no_shadowing, check_edges, check_sharp_twins, check_tree_size):
        step(c)
    print("%d passed, %d failed" % (c.passed, c.failed))
    return 1 if c.failed else 0


if __name__ == "__main__":
    sys.exit(main())
