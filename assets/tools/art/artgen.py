#!/usr/bin/python3
"""Turns the game's art tables into pictures, sprite sheets and particle files.

Every table is a JSON file under assets/art/ (series/, sheets/) or assets/particles/.
A series table names one SVG template and the pictures made from it:

  {"template": "cat.svg", "folder": "anime", "size": [W, H],
   "defaults": {...template variables...},
   "items": [{"name": "nekoanime2_01.png", "vars": {...}}, ...,
             {"for": [1, 30], "name": "num$n.png", "vars": {"label": "$n"}}]}

Templates use $name placeholders (string.Template); "size" is in design points and
the picture is rasterised at content scale 2 (one point = two pixels), or at the scale
given by --scale N for the sharper set dense screens load (the same pictures, N pixels a
point, written under their own root).  A variable
may hold a fragment file name ("@items/ribbon.svg"), which is read and substituted
itself, so one template can frame several drawings.

Commands (run by the build, see assets/cmake/art.cmake):
  plan TABLE               print "out PATH" / "dep PATH" lines, relative to the tree
  series TABLE ROOT        write the series' PNGs under ROOT/<folder>/
  sheet TABLE ROOT         write a texture atlas PNG and its plist under ROOT/<folder>/
  particle TABLE ROOT      write a particle emitter plist (texture embedded and beside it)
  svg SVG OUT              rasterise one drawing (a picture of assets/art/pictures)
Options after the command: --scale N (pixels per point, default 2).
Only the standard library is used, so Debian's /usr/bin/python3 runs it.
"""
import base64
import gzip
import json
import math
import os
import plistlib
import re
import string
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ART = os.path.normpath(os.path.join(HERE, "..", "..", "art"))
SCALE = 2  # content scale: pixels per design point (--scale changes it)
BASE_SCALE = 2  # the scale whose filled SVGs are kept for review


def load_table(path):
    """Reads a table; "inherit": "templates/x.json" takes defaults from a shared file."""
    with open(path, encoding="utf-8") as f:
        t = json.load(f)
    if "inherit" in t:
        with open(os.path.join(ART, t["inherit"]), encoding="utf-8") as f:
            base = json.load(f)
        merged = dict(base.get("defaults", {}))
        merged.update(t.get("defaults", {}))
        t["defaults"] = merged
    return t


def expand_items(items):
    """Expands {"for": [a, b], ...} rows into one row per n in a..b."""
    out = []
    for it in items:
        if "for" in it:
            a, b = it["for"]
            for n in range(a, b + 1):
                env = {"n": str(n), "n1": str(n - 1)}
                row = json.loads(string.Template(json.dumps(it)).safe_substitute(env))
                row.pop("for")
                row.setdefault("vars", {})
                row["vars"].setdefault("n", n)
                out.append(row)
        else:
            out.append(it)
    return out


def template_path(name):
    return os.path.join(ART, "templates", name)


def fragment(value, seen=()):
    """A variable "@dir/file.svg" stands for that file's content."""
    if isinstance(value, str) and value.startswith("@"):
        path = os.path.join(ART, value[1:])
        with open(path, encoding="utf-8") as f:
            return f.read()
    return value


def fragment_deps(table):
    deps = set()

    def walk(v):
        if isinstance(v, str) and v.startswith("@"):
            deps.add(os.path.join(ART, v[1:]))
        elif isinstance(v, dict):
            for x in v.values():
                walk(x)
        elif isinstance(v, list):
            for x in v:
                walk(x)
    walk(table)
    return deps


def fmt_num(v):
    if isinstance(v, float):
        return ("%.3f" % v).rstrip("0").rstrip(".")
    return str(v)


def compute(vars_):
    """Derived variables a template may use: inverse opacities and the like."""
    v = dict(vars_)
    # "=expr" values are worked out from the other variables (sizes, centres...).
    for _ in range(4):
        for key, val in list(v.items()):
            if isinstance(val, str) and val.startswith("="):
                try:
                    res = eval(val[1:], {"math": math, "__builtins__": {"min": min, "max": max, "abs": abs,
                                                              "round": round, "int": int}},
                               {k: x for k, x in v.items() if not (isinstance(x, str) and x.startswith("="))})
                except NameError:
                    continue
                v[key] = res
    left = [k for k, x in v.items() if isinstance(x, str) and x.startswith("=")]
    if left:
        raise SystemExit("artgen: cannot work out %s" % left)
    for key in list(v.keys()):
        val = v[key]
        if isinstance(val, (int, float)) and not isinstance(val, bool):
            v[key + "_inv"] = 1 - val
            v[key + "_half"] = val / 2
    if "mouth" in v:
        v["tongue_y"] = 61 + float(v["mouth"]) * 0.45
    return v


def fill(template_text, vars_):
    v = compute(vars_)
    # Fragments may themselves hold placeholders; substitute twice.
    flat = {k: fmt_num(fragment(x)) if not isinstance(x, str) else fragment(x) for k, x in v.items()}
    text = string.Template(template_text).safe_substitute(flat)
    text = string.Template(text).safe_substitute(flat)
    missing = sorted(set(re.findall(r"\$\{?([A-Za-z_][A-Za-z0-9_]*)", text)))
    if missing:
        raise SystemExit("artgen: unfilled placeholders %s" % missing)
    return text


def svg_for(table, item):
    with open(template_path(item.get("template", table["template"])), encoding="utf-8") as f:
        tpl = f.read()
    size = item.get("size", table.get("size"))
    vars_ = dict(table.get("defaults", {}))
    vars_.update(item.get("vars", {}))
    vars_["W"], vars_["H"] = size
    return fill(tpl, vars_), size


def rasterise(svg_text, out_png, size):
    os.makedirs(os.path.dirname(out_png), exist_ok=True)
    with tempfile.NamedTemporaryFile("w", suffix=".svg", delete=False, encoding="utf-8") as f:
        f.write(svg_text)
        tmp = f.name
    try:
        subprocess.run(["rsvg-convert", "-w", str(int(round(size[0] * SCALE))),
                        "-h", str(int(round(size[1] * SCALE))), "-o", out_png + ".tmp", tmp],
                       check=True)
        # Lossless recompression (about a third smaller); colour type and depth stay RGBA 8.
        subprocess.run(["optipng", "-quiet", "-o2", "-nc", "-nb", "-np", out_png + ".tmp"], check=True)
        os.replace(out_png + ".tmp", out_png)
    finally:
        os.unlink(tmp)


def keep_svg(root, folder, name, text):
    """Leaves the filled SVG beside the build for review, outside the resource tree."""
    if SCALE != BASE_SCALE:
        return
    d = os.path.join(os.path.dirname(root), "art-svg", folder)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, name.replace(".png", ".svg")), "w", encoding="utf-8") as f:
        f.write(text)


# ---------------------------------------------------------------- commands

def cmd_plan(path):
    t = load_table(path)
    kind = t.get("kind", "series")
    outs = []
    deps = {os.path.abspath(__file__)} | fragment_deps(t)
    if "inherit" in t:
        deps.add(os.path.join(ART, t["inherit"]))
    if kind == "series":
        for it in expand_items(t["items"]):
            outs.append(os.path.join(it.get("folder") or t["folder"], it["name"]))
            deps.add(template_path(it.get("template", t["template"])))
    elif kind == "sheet":
        outs.append(os.path.join(t["folder"], t["plist"]))
        outs.append(os.path.join(t["folder"], t["texture"]))
        deps.add(template_path(t["template"]))
    elif kind == "particle":
        outs.append(os.path.join(t["folder"], t["plist"]))
        outs.append(os.path.join(t["folder"], t["textureFileName"]))
        deps.add(template_path(t["template"]))
    for o in outs:
        print("out " + o)
    for d in sorted(deps):
        print("dep " + d)


def cmd_series(path, root):
    t = load_table(path)
    for it in expand_items(t["items"]):
        text, size = svg_for(t, it)
        folder = it.get("folder") or t["folder"]
        keep_svg(root, folder, it["name"], text)
        rasterise(text, os.path.join(root, folder, it["name"]), size)


def cmd_sheet(path, root):
    """Packs equal-size frames row by row into one texture, described by a format-2 plist.
    A table's "content" box [x, y, w, h] (points, inside the frame, even sizes) is the part
    every frame draws in: only that part is packed, and the plist keeps the whole frame's size
    and where the part sits in it, so a sprite of the frame has the same size and place."""
    t = load_table(path)
    frames = expand_items(t["items"])
    fw, fh = t["size"]
    cx, cy, cw, ch = t.get("content", [0, 0, fw, fh])
    cols = t.get("columns", 4)
    rows = (len(frames) + cols - 1) // cols
    pad = 1  # points between frames, so filtering never bleeds a neighbour in
    tex_w = cols * (cw + pad)
    tex_h = rows * (ch + pad)
    with open(template_path(t["template"]), encoding="utf-8") as f:
        tpl = f.read()
    body = []
    meta = {}
    for i, it in enumerate(frames):
        x = (i % cols) * (cw + pad)
        y = (i // cols) * (ch + pad)
        vars_ = dict(t.get("defaults", {}))
        vars_.update(it.get("vars", {}))
        vars_["W"], vars_["H"] = fw, fh
        svg = fill(tpl, vars_)
        keep_svg(root, t["folder"], it["name"], svg)
        # Each frame is the template's own <svg>, seen through a window of its content box
        # placed at its cell (a nested <svg> clips to its viewport).
        inner = svg[svg.index("<svg"):]
        body.append('<svg x="%s" y="%s" width="%s" height="%s" viewBox="%s %s %s %s">%s</svg>'
                     % (x, y, cw, ch, cx, cy, cw, ch, inner))
        px = lambda v: int(round(v * SCALE))
        # Offset: the content box's centre from the frame's centre, in pixels, y up.
        meta[it["name"]] = {
            "frame": "{{%d,%d},{%d,%d}}" % (px(x), px(y), px(cw), px(ch)),
            "offset": "{%d,%d}" % (px(cx + cw / 2 - fw / 2), px(fh / 2 - cy - ch / 2)),
            "rotated": False,
            "sourceColorRect": "{{%d,%d},{%d,%d}}" % (px(cx), px(cy), px(cw), px(ch)),
            "sourceSize": "{%d,%d}" % (px(fw), px(fh)),
        }
    sheet = ('<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
             'width="%s" height="%s" viewBox="0 0 %s %s">\n%s\n</svg>\n'
             % (tex_w, tex_h, tex_w, tex_h, "\n".join(body)))
    out_dir = os.path.join(root, t["folder"])
    rasterise(sheet, os.path.join(out_dir, t["texture"]), (tex_w, tex_h))
    plist = {
        "frames": meta,
        "metadata": {
            "format": 2,
            "realTextureFileName": t["texture"],
            "textureFileName": t["texture"],
            "size": "{%d,%d}" % (tex_w * SCALE, tex_h * SCALE),
        },
    }
    with open(os.path.join(out_dir, t["plist"]), "wb") as f:
        plistlib.dump(plist, f)


def cmd_particle(path, root):
    t = load_table(path)
    out_dir = os.path.join(root, t["folder"])
    tex = os.path.join(out_dir, t["textureFileName"])
    with open(template_path(t["template"]), encoding="utf-8") as f:
        svg = fill(f.read(), dict(t.get("vars", {}), W=t["size"][0], H=t["size"][1]))
    rasterise(svg, tex, t["size"])
    with open(tex, "rb") as f:
        png = f.read()
    emitter = dict(t["emitter"])
    emitter["textureFileName"] = t["textureFileName"]
    emitter["textureImageData"] = base64.b64encode(gzip.compress(png, mtime=0)).decode("ascii")
    # Numbers are stored as reals, the way particle editors write them.
    for k, v in list(emitter.items()):
        if isinstance(v, int) and not isinstance(v, bool) and k not in ("emitterType", "blendFuncSource",
                                                                          "blendFuncDestination", "maxParticles"):
            emitter[k] = float(v)
    with open(os.path.join(out_dir, t["plist"]), "wb") as f:
        plistlib.dump(emitter, f)


def cmd_svg(src, out_png):
    """One drawing whose own width and height (in points) give the picture's size."""
    with open(src, encoding="utf-8") as f:
        text = f.read()
    m = re.search(r'<svg[^>]*?\bwidth="([\d.]+)"[^>]*?\bheight="([\d.]+)"', text, re.S)
    if not m:
        raise SystemExit("artgen: %s has no width and height" % src)
    rasterise(text, out_png, (float(m.group(1)), float(m.group(2))))


def main(argv):
    global SCALE
    argv = list(argv)
    if "--scale" in argv:
        i = argv.index("--scale")
        SCALE = int(argv[i + 1])
        del argv[i:i + 2]
    if len(argv) < 3:
        raise SystemExit(__doc__)
    cmd = argv[1]
    if cmd == "svg":
        cmd_svg(argv[2], argv[3])
    elif cmd == "plan":
        cmd_plan(argv[2])
    elif cmd == "series":
        cmd_series(argv[2], argv[3])
    elif cmd == "sheet":
        cmd_sheet(argv[2], argv[3])
    elif cmd == "particle":
        cmd_particle(argv[2], argv[3])
    else:
        raise SystemExit("artgen: unknown command " + cmd)


if __name__ == "__main__":
    main(sys.argv)
