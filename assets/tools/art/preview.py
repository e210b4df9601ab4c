#!/usr/bin/python3
"""Rough mock-ups of the game's screens from the built pictures, for reviewing sizes and
overlaps before (or beside) real screenshots. Not part of the build.

  preview.py RESOURCE_DIR OUT_DIR [WxH ...]      (default 640x960)

Writes OUT_DIR/<screen>-<W>x<H>.png for the quiz (with ten fish and a result overlay), the
drill menu (full plate and every item), the home screen and the dialog. Positions follow
the scenes' layout formulas: no-border fit of the 320 x 480 design area, content scale 2,
positions in design points from the bottom-left.
"""
import os
import random
import sys

from PIL import Image, ImageDraw, ImageFont

SEARCH = ["", "item", "anime", "anime2", "images", "link", "util", "res", "illust", "score"]
FONT = "/usr/share/fonts/truetype/motoya-l-maruberi/MTLmr3m.ttf"
BROWN = (61, 27, 15)


class Screen:
    def __init__(self, root, W, H):
        self.root = root
        self.W, self.H = W, H
        self.k = max(W / 320.0, H / 480.0)
        self.w, self.h = W / self.k, H / self.k
        self.ox, self.oy = (320 - self.w) / 2, (480 - self.h) / 2
        self.img = Image.new("RGBA", (W, H), (0, 0, 0, 255))
        self.narrow = self.w < 250

    def pic(self, name):
        for d in SEARCH:
            p = os.path.join(self.root, d, name)
            if os.path.isfile(p):
                return Image.open(p).convert("RGBA")
        raise SystemExit("preview: no picture " + name)

    def size(self, name):
        im = self.pic(name)
        return im.width / 2.0, im.height / 2.0

    def px(self, x, y):
        return (x - self.ox) * self.k, self.H - (y - self.oy) * self.k

    def put(self, name, x, y, sx=1.0, sy=None, anchor=(0.5, 0.5), opacity=1.0, rot=0):
        sy = sx if sy is None else sy
        im = self.pic(name)
        w = max(1, int(round(im.width / 2.0 * sx * self.k)))
        h = max(1, int(round(im.height / 2.0 * sy * self.k)))
        im = im.resize((w, h), Image.LANCZOS)
        if rot:
            im = im.rotate(-rot, expand=True)
        if opacity < 1:
            a = im.getchannel("A").point(lambda v: int(v * opacity))
            im.putalpha(a)
        X, Y = self.px(x, y)
        self.img.alpha_composite(im, (int(X - anchor[0] * im.width), int(Y - (1 - anchor[1]) * im.height)))

    def text(self, s, x, y, size, color=BROWN, anchor="mm"):
        d = ImageDraw.Draw(self.img)
        f = ImageFont.truetype(FONT, int(size * self.k))
        X, Y = self.px(x, y)
        d.text((X, Y), s, font=f, fill=color, anchor=anchor, stroke_width=1, stroke_fill=color)

    def dim(self, alpha=160):
        self.img.alpha_composite(Image.new("RGBA", (self.W, self.H), (0, 0, 0, alpha)))

    def save(self, path):
        self.img.convert("RGB").save(path)


def quiz(s, result=False):
    ox, oy, w, h, off = s.ox, s.oy, s.w, s.h, 44
    s.put("back2.png", ox + w / 2, oy + h / 2)
    for x in (40, 190, 290):
        s.put("cloud1.png", x, oy + h - 40 + off)
    s.put("menu3.png", ox + w - 35, oy + h - 25 + off / 5, 0.6)
    bw, bh = s.size("btn_back.png")
    if s.narrow:
        s.put("btn_back.png", bw / 2 + 35, oy + h - 8 - off / 5)
    else:
        s.put("btn_back.png", bw / 2, oy + h - 25 + off / 5)
    kw, kh = s.size("btn_skip.png")
    s.put("btn_skip.png", 0.8 * (ox + w - 10), 0.8 * (oy + kh - 10 - off * 0.3), 0.8)
    bar_s = 0.7 if s.narrow else 1.0
    tx, ty = ox + w / 2, oy + h - 67 + off / 2
    tw, _ = s.size("timeback.png")
    s.put("timeback.png", tx, ty, bar_s)
    for i in range(10):
        bx = tx - tw / 2 + (53 + 16 * i if s.narrow else 20 + 23 * i)
        s.put("bell1.png", bx, ty, bar_s)
        if i >= 3:
            s.put("bell2.png", bx, ty, bar_s)
    s.text("学校", ox + w / 2, oy + h / 2 + 135 + off * 0.08, 45)
    s.text("がっこう", ox + w / 2, oy + h / 2 + 175, 20, (254, 242, 215))
    s.text("学校へ いく。", ox + w / 2, oy + h / 2 + 70, 12 if s.narrow else 17)
    cx = ox + w / 2 + (10 if s.narrow else 34)
    cw, _ = s.size("cloud4.png")
    s.put("cloud4.png", cx, oy + h - 25 + off / 5)
    s.text("3/10", cx - cw / 2 + 13, oy + h - 9, 15)
    s.put("nekoanime1_00.png", ox + w - 165, oy + h / 2 + 115 + off / 6)
    fx = [77, 182, 55, 160, 270, 72, 175, 260, 55, 158]
    fy = [305, 300, 365, 350, 365, 420, 407, 447, 472, 467]
    kana = "がっこうあいえかさた"
    fs = 0.7 if s.narrow else 0.9
    for k in range(10):
        x = ox + fx[k] * 0.7 - 20 if s.narrow else ox + fx[k] * 0.8
        y = oy + h - fy[k] + off * 1.5 - 10
        s.put("fish4.png", x, y, fs)
        s.text(kana[k], x - 5 * fs, y + 1 * fs, 30 * fs, (169, 221, 243))
    # a caught fish at the cat's mouth
    s.put("fish4.png", ox + 95 + 30, h / 2 + 110 + 10 + off, 0.48)
    if result:
        s.dim()
        s.put("neko_score%d.png" % 1, ox + w / 2 - 100, oy + s.size("neko_score1.png")[1] / 2)
        cy = h / 2 - 190 + 2 * off
        s.put("btn_close2.png", w / 2 - (15 if s.narrow else 50), cy)
        s.put("btn_onemore.png", w / 2 + (95 if s.narrow else 55), cy)
        names = ["score1.png", "score0.png", "score0.png", "score.png"]
        sizes = [s.size(n) for n in names]
        total = sum(z[0] * 0.6 for z in sizes)
        x = ox + w / 2 - total / 2
        y0 = oy + h - h / 4
        for n, z in zip(names, sizes):
            y = y0 if n != "score.png" else y0 - sizes[2][1] * 0.3 + z[1] * 0.3
            s.put(n, x + z[0] * 0.3, y, 0.6)
            x += z[0] * 0.6


def menu(s):
    X0, Y0, W, H = s.ox, s.oy, s.w, s.h
    top, bottom, hr = 44, 20, s.h / 568.0
    s.put("back1.png", X0 + W / 2, Y0 + H / 2)
    for x in (30, 170, 280):
        s.put("cloud2.png", x, H + Y0 - 60)
    bw, bh = s.size("btn_back.png")
    if s.narrow:
        s.put("btn_back.png", bw / 2 + 35, Y0 + H - 8 - top / 5)
    else:
        s.put("btn_back.png", bw / 2 + 7, H - bh / 2 - 50 + top)
    s.put("menu2.png", X0 + W / 2, H - bh / 2 - 50 + top, 0.8)
    gw, gh = s.size("brock.png")
    s.put("brock.png", X0 + W / 2 + (30 if s.narrow else 0), gh / 2 + Y0 - bottom)
    s.put("nekoanime2_00.png", X0 + 65 - bottom, Y0 + 85 - bottom)
    sw, sh = s.size("hukidashi_2.png")
    s.put("hukidashi_2.png", X0 + 155 - sw / 2 - bottom, Y0 + 123 - sh - bottom, anchor=(0, 0))
    s.text("その調子だにゃ!!", X0 + 159 - bottom, Y0 + 103 - bottom, 10)
    cy = Y0 + H / 2 + 108
    _, ch = s.size("nekoanime4_0.png")
    s.put("nekoanime4_0.png", X0 + W / 2, cy)
    items = [("item3.png", X0 + W / 2 - 2, Y0 + H / 2 + 73 + ch, 151), ("item4.png", X0 + W / 2 + 1, cy + 16, 150),
             ("item8.png", X0 + W / 2, cy - 2, 150), ("item9.png", X0 + W / 2, Y0 + H / 2 - 40, 150),
             ("item10.png", X0 + W / 2 + 3, Y0 + H / 2 - 79, 150)]
    ih = s.size("item7.png")[1]
    items.append(("item7.png", X0 + W / 2, cy - ch - ih / 2 + 57, 151))
    ih11 = s.size("item11.png")[1]
    items.insert(0, ("item11.png", X0 + W / 2 - 2, cy - ch - ih11 / 2 + 50, 150))
    for n, x, y, _ in sorted(items, key=lambda t: t[3]):
        s.put(n, x, y)
    s.put("plate.png", X0 + W / 2, Y0 + 125 - top)
    for k in range(7):
        s.put("fish2.png", X0 + W / 2, Y0 + 135 - top + 24 * k)
        s.put("fish1.png", X0 + W / 2, Y0 + 145 - top + 24 * k)
    rw, _ = s.size("icon-reset.png")
    s.put("icon-reset.png", X0 + W - rw / 2, H - bh / 2 - 50 + top)
    path = [(20, 160), (53, 150), (85, 155), (47, 205), (80, 195), (21, 255), (55, 245), (85, 250), (41, 300), (79, 300),
            (21, 360), (53, 345), (84, 355), (35, 405), (70, 392), (188, 150), (222, 145), (252, 160), (207, 195), (245, 210),
            (188, 240), (220, 250), (252, 260), (207, 300), (248, 305), (188, 345), (222, 345), (251, 365), (207, 390), (242, 410)]
    for i, (px_, py_) in enumerate(path):
        x = X0 + px_ / 285.0 * W
        y = (Y0 + H) - py_ * hr + bottom
        s.put("num%d.png" % (i + 1), x, y, 0.45 if s.narrow else 0.53)
        if i < 12:
            s.put("stamp%d.png" % (i % 3 + 1), x, y, 0.4 if s.narrow else 0.6)
    x = X0 + path[12][0] / 285.0 * W
    y = (Y0 + H) - path[12][1] * hr + bottom
    hh = s.size("hand-down.png")[1]
    s.put("hand-down.png", X0 + x + (-40 if s.narrow else -20), Y0 + y + hh + 5)


def home(s):
    O, Vw, Vh = (s.ox, s.oy), s.w, s.h
    bgw, bgh = s.size("top.png")
    sc = Vw / bgw if Vw <= bgw else bgw / Vw
    bx, by = O[0] + Vw / 2, O[1] + Vh / 2
    s.put("top.png", bx, by, sc)
    s.put("nekoanime3_0.png", bx, by + bgh * sc / 2 * 0.51, sc)
    C = Vw * 0.95 / 3
    mw, mh = s.size("menu1.png")
    b = C / mw if C <= mw else mw / C
    for g in range(1, 7):
        i = g - 1
        x = O[0] + Vw * 0.025 + mw * b / 2 + (i % 3) * C
        y = O[1] + Vh * 0.25 - (i // 3) * mh * b
        s.put("menu%d.png" % g, x, y, b)
        if g == 2:
            s.put("stamp1.png", x, y + 0.1 * mh * b, b)
    rw, rh = s.size("icon-reset.png")
    s.put("icon-reset.png", O[0] + Vw - rw / 2, O[1] + Vh - rh / 2)
    ow, oh = s.size("icon-orvik.png")
    s.put("icon-orvik.png", O[0] + Vw - ow / 2 - 5, O[1] + oh / 2 + 30 - 11)


def dialog(s):
    home(s)
    s.dim()
    Ox, Vw, Vh = s.ox, s.w, s.h
    Ww, Wh = s.size("modalwindow.png")
    s.put("modalwindow.png", Ox + Vw / 2, Vh / 2, 0.8 if s.narrow else 1.0)
    Cw, Ch = s.size("btn_modalclose.png")
    if s.narrow:
        s.put("btn_modalclose.png", Ox + Vw / 2 + Ww / 2 - Cw / 2 - 30, Vh / 2 + Wh / 2 - Ch / 2 - 15)
    else:
        s.put("btn_modalclose.png", Ox + Vw / 2 + Ww / 2 - Cw / 2, Vh / 2 + Wh / 2 - Ch / 2)
    dy = 70 if s.narrow else 55
    s.put("btn_yes_ja.png", Ox + Vw / 2 - 50, Vh / 2 - Wh / 2 + dy)
    s.put("btn_no_ja.png", Ox + Vw / 2 + 50, Vh / 2 - Wh / 2 + dy)
    s.text("記録を消しますか？", Ox + Vw / 2, Vh / 2 + 20, 18 if s.narrow else 23, (0, 0, 0))


def main(argv):
    if len(argv) < 3:
        raise SystemExit(__doc__)
    root, out = argv[1], argv[2]
    sizes = argv[3:] or ["640x960"]
    os.makedirs(out, exist_ok=True)
    for sz in sizes:
        W, H = (int(v) for v in sz.split("x"))
        for name, fn in [("quiz", quiz), ("result", lambda s: quiz(s, True)), ("menu", menu),
                         ("home", home), ("dialog", dialog)]:
            s = Screen(root, W, H)
            fn(s)
            s.save(os.path.join(out, "%s-%s.png" % (name, sz)))


if __name__ == "__main__":
    main(sys.argv)
