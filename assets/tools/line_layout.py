"""How the quiz lays out the second line under the word, for checking that a
sentence or meaning fits the card on every screen.

The quiz's second-line label (game/quiz/DetailScene.cpp, noteLabel) is as wide
as 3/4 of the 320-point design width, and never wider than the visible width
less a margin; its font is 12 points on a narrow screen (visible width below
250 points) and 17 otherwise. The engine lays text out at 2 pixels per point
and breaks lines as engine/scene/LineBreaker.cpp does; `wrap` below follows
that code rule by rule (tests/content checks the two agree on the shipped
files through the game's own Label).
"""

DESIGN_WIDTH, DESIGN_HEIGHT = 320.0, 480.0
NARROW_BELOW = 250.0
NOTE_FONT, NARROW_NOTE_FONT = 17.0, 12.0
NOTE_MARGIN = 8.0          # points kept free at each side of the visible area
LAYOUT_SCALE = 2.0         # pixels per point the engine lays text out at
MAX_LINES = 2
MIN_PHRASE_FILL = 0.35
# The screens the game is tried on, narrowest last.
SCREENS = [(640, 960), (1080, 1920), (1536, 2048), (1080, 2340)]


def visible_width(frame_w, frame_h):
    """Visible width in design points under the no-border policy."""
    scale = max(frame_w / DESIGN_WIDTH, frame_h / DESIGN_HEIGHT)
    return frame_w / scale


def note_box(frame_w, frame_h):
    """(font size, label width, visible width) of the second line on a screen."""
    vis = visible_width(frame_w, frame_h)
    font = NARROW_NOTE_FONT if vis < NARROW_BELOW else NOTE_FONT
    width = min(DESIGN_WIDTH * 3 / 4, vis - 2 * NOTE_MARGIN)
    return font, width, vis


# ---------------------------------------------------------------- the line breaker

NONE, CHARACTER, WORD, PHRASE = range(4)
HIRAGANA, KATAKANA, KANJI, LATIN, OTHER = range(5)


def _is_space(c):
    return c in (" ", "\t", "\u3000")


def _is_word_char(c):
    o = ord(c)
    return (0x20 < o < 0x7F) or (0xC0 <= o <= 0x24F and o not in (0xD7, 0xF7))


def _is_latin_or_digit(c):
    o = ord(c)
    return ("0" <= c <= "9" or "A" <= c <= "Z" or "a" <= c <= "z"
            or (0xC0 <= o <= 0x24F and o not in (0xD7, 0xF7))
            or 0xFF10 <= o <= 0xFF19 or 0xFF21 <= o <= 0xFF3A or 0xFF41 <= o <= 0xFF5A)


def _can_hang(c):
    return c in "\u3001\u3002\uff0c\uff0e,."


def _ends_phrase(c):
    return c in "\u3001\u3002\uff0c\uff0e\uff01\uff1f\uff09\u300d\u300f\u3011"


def _opens_phrase(c):
    return c in "\uff08\u300c\u300e\u3010"


def is_hiragana(c):
    return 0x3041 <= ord(c) <= 0x309F


def is_katakana(c):
    o = ord(c)
    return (0x30A0 <= o <= 0x30FF and o != 0x30FB) or 0x31F0 <= o <= 0x31FF or 0xFF66 <= o <= 0xFF9F


def is_kanji(c):
    o = ord(c)
    return (0x4E00 <= o <= 0x9FFF or 0x3400 <= o <= 0x4DBF or 0xF900 <= o <= 0xFAFF
            or 0x20000 <= o <= 0x2FFFF or o == 0x3005)


NO_LINE_START = set(
    "\u3001\u3002\uff01\uff1f\uff0c\uff0e\u300d\u300f\u3011\uff09\u30fc\u309d\u309e\u30fd\u30fe"
    "\u3005\u3041\u3043\u3045\u3047\u3049\u3063\u3083\u3085\u3087\u308e\u30a1\u30a3\u30a5\u30a7"
    "\u30a9\u30c3\u30e3\u30e5\u30e7\u30ee\u30f5\u30f6\u30fb!?,.)]:;")
NO_LINE_END = set("\uff08\u300c\u300e\u3010([")


def _script(c):
    if is_hiragana(c):
        return HIRAGANA
    if is_katakana(c):
        return KATAKANA
    if is_kanji(c):
        return KANJI
    if _is_latin_or_digit(c):
        return LATIN
    return OTHER


def _break_before(text, i):
    prev, nxt = text[i - 1], text[i]
    if _is_space(nxt):
        return NONE
    if nxt in NO_LINE_START or prev in NO_LINE_END:
        return NONE
    if _is_space(prev):
        return PHRASE
    if _is_word_char(prev) and _is_word_char(nxt):
        return NONE
    if _ends_phrase(prev):
        return PHRASE
    if is_hiragana(prev) and (is_kanji(nxt) or is_katakana(nxt) or _is_latin_or_digit(nxt)
                              or _opens_phrase(nxt)):
        return PHRASE
    a, b = _script(prev), _script(nxt)
    if a != b and a != OTHER and b != OTHER and not (a == KANJI and b == HIRAGANA):
        return WORD
    return CHARACTER


class _Paragraph:
    def __init__(self, text, advances):
        self.text = text
        self.prefix = [0.0]
        for a in advances:
            self.prefix.append(self.prefix[-1] + max(0.0, a))

    def skip_spaces(self, i):
        while i < len(self.text) and _is_space(self.text[i]):
            i += 1
        return i

    def trim_end(self, begin, end):
        while end > begin and _is_space(self.text[end - 1]):
            end -= 1
        return end

    def fit_width(self, begin, end):
        end = self.trim_end(begin, end)
        if end > begin and _can_hang(self.text[end - 1]):
            end -= 1
        return self.prefix[end] - self.prefix[begin]

    def width(self, begin, end):
        return self.prefix[self.trim_end(begin, end)] - self.prefix[begin]


def _end_of_line(p, begin, limit):
    n = len(p.text)
    last_any = last_phrase = last_word = 0
    for b in range(begin + 1, n + 1):
        if p.fit_width(begin, b) > limit:
            if not _is_space(p.text[b - 1]) and not _can_hang(p.text[b - 1]):
                break
            continue
        if b == n:
            return n, PHRASE
        k = _break_before(p.text, b)
        if k == NONE:
            continue
        last_any = b
        if k >= WORD and p.width(begin, b) >= MIN_PHRASE_FILL * limit:
            if k == PHRASE:
                last_phrase = b
            else:
                last_word = b
    if last_phrase or last_word:
        return (last_phrase, PHRASE) if last_phrase else (last_word, WORD)
    if last_any:
        return last_any, _break_before(p.text, last_any)
    for b in range(begin + 1, n):
        if _break_before(p.text, b) != NONE:
            return b, CHARACTER
    return n, CHARACTER


def wrap(text, advances, width):
    """[(begin, end)] of the lines of one paragraph, as LineBreaker::wrap."""
    if not text:
        return []
    p = _Paragraph(text, advances)
    n = len(text)
    if not width > 0:
        b = p.skip_spaces(0)
        return [(b, p.trim_end(b, n))]
    lines = []
    first_kind = CHARACTER
    begin = p.skip_spaces(0)
    while True:
        end, kind = _end_of_line(p, begin, width)
        if not lines:
            first_kind = kind
        lines.append([begin, p.trim_end(begin, end)])
        begin = p.skip_spaces(end)
        if begin >= n:
            break
    if len(lines) == 2:
        start = lines[0][0]
        best = max(p.width(start, lines[0][1]), p.width(lines[1][0], n))
        for b in range(start + 1, n):
            k = _break_before(text, b)
            if k == NONE or k < first_kind:
                continue
            second = p.skip_spaces(b)
            if second >= n or p.fit_width(start, b) > width or p.fit_width(second, n) > width:
                continue
            wider = max(p.width(start, b), p.width(second, n))
            if wider < best:
                best = wider
                lines[0][1] = p.trim_end(start, b)
                lines[1][0] = second
    return [tuple(line) for line in lines]


# ---------------------------------------------------------------- measuring with the font

class FontMetrics:
    """Advance widths of the game's font, in pixels at a pixel size, as the
    engine's TrueType renderer measures one character (advance, widened by a
    glyph that overhangs it)."""

    def __init__(self, path):
        from fontTools.ttLib import TTFont
        font = TTFont(path, lazy=True)
        self.upem = font["head"].unitsPerEm
        self.cmap = font.getBestCmap()
        self.hmtx = font["hmtx"]
        glyf = font["glyf"] if "glyf" in font else None
        self.bounds = {}
        if glyf is not None:
            for name in set(self.cmap.values()):
                g = glyf[name]
                if hasattr(g, "xMin") and g.numberOfContours != 0:
                    self.bounds[name] = (g.xMin, g.xMax)
        self.cache = {}

    def has(self, ch):
        return ord(ch) in self.cmap

    def width(self, ch, pixels):
        key = (ch, pixels)
        if key not in self.cache:
            name = self.cmap.get(ord(ch))
            if name is None:
                w = pixels  # the fallback font's full width
            else:
                adv = self.hmtx[name][0]
                lo, hi = self.bounds.get(name, (0, adv))
                w = int((max(adv, hi) - min(0, lo)) * pixels / self.upem + 0.5)
            self.cache[key] = float(w)
        return self.cache[key]


class NoteLayout:
    """The second line of the card on each screen of SCREENS."""

    def __init__(self, font_path):
        self.metrics = FontMetrics(font_path)

    def lines(self, text, frame_w, frame_h):
        """[(line text, width in points)] on the screen of that frame size."""
        font, width, _ = note_box(frame_w, frame_h)
        pixels = int(font * LAYOUT_SCALE)
        advances = [self.metrics.width(c, pixels) for c in text]
        spans = wrap(text, advances, width * LAYOUT_SCALE)
        return [(text[b:e], sum(advances[b:e]) / LAYOUT_SCALE) for b, e in spans]

    def faults(self, text, what):
        """Why the text does not fit the card on one of SCREENS (no glyph, more than
        MAX_LINES lines, a line wider than the label), each a short sentence."""
        out = []
        missing = sorted({c for c in text if not self.metrics.has(c)})
        if missing:
            out.append("%s holds %s, which the game's font lacks" % (what, " ".join(missing)))
        for w, h in SCREENS:
            lines = self.lines(text, w, h)
            _, width, _ = note_box(w, h)
            if len(lines) > MAX_LINES:
                out.append("%s takes %d lines on %dx%d (%s): at most %d"
                           % (what, len(lines), w, h, " / ".join(t for t, _ in lines), MAX_LINES))
            # A mark may hang past the line width, but the label draws only its own box:
            # a line wider than the box loses its ends.
            elif any(lw > width + 0.01 for _, lw in lines):
                out.append("%s has a line wider than the card's line on %dx%d (%s): its ends "
                           "would be cut; shorten it" % (what, w, h, " / ".join(t for t, _ in lines)))
        return out
