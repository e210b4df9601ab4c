"""Hiragana tables and the choice-set builder of the question generator.

Pure functions only: no file access, randomness comes from the caller's
random.Random so that a fixed seed gives the same choice sets every run.
"""

# The gojuon rows; a row's characters are easily confused with each other.
ROWS = [
    "あいうえお", "かきくけこ", "さしすせそ", "たちつてと", "なにぬねの",
    "はひふへほ", "まみむめも", "やゆよ", "らりるれろ", "わをん",
    "がぎぐげご", "ざじずぜぞ", "だぢづでど", "ばびぶべぼ", "ぱぴぷぺぽ",
    "ゃゅょ",
]

# Unvoiced, voiced and semi-voiced forms of one sound.
VOICING = [
    "かが", "きぎ", "くぐ", "けげ", "こご",
    "さざ", "しじ", "すず", "せぜ", "そぞ",
    "ただ", "ちぢ", "つづ", "てで", "とど",
    "はばぱ", "ひびぴ", "ふぶぷ", "へべぺ", "ほぼぽ",
    "ずづ",
]

# Large and small forms.
SIZE = ["つっ", "やゃ", "ゆゅ", "よょ"]

# Spellings of long vowels that children mix up (おう/おお, えい/ええ).
LONG_VOWEL = ["うお", "いえ"]

# Characters never offered as distractors: too rare in readings to be a fair
# trap, so a child would rule them out at a glance.
NOT_A_DISTRACTOR = set("ぢゐゑゎぁぃぅぇぉゔゕゖを")

# Filler when a reading's own neighbours run out, the commonest kana first.
COMMON = "しのんいかうとてにたなきくこるすおらつまりもれ"

HIRAGANA_FIRST = 0x3041
HIRAGANA_LAST = 0x3093  # ん; ゔ, ゕ and ゖ are not used in readings


def is_hiragana(ch):
    return len(ch) == 1 and HIRAGANA_FIRST <= ord(ch) <= HIRAGANA_LAST


def is_hiragana_text(text):
    return len(text) > 0 and all(is_hiragana(c) for c in text)


def _partners(groups, ch):
    out = []
    for g in groups:
        if ch in g:
            out.extend(c for c in g if c != ch)
    return out


def distractor_tiers(ch):
    """Plausible wrong picks for one reading character, most tempting first."""
    close = _partners(VOICING, ch) + _partners(SIZE, ch)
    vowel = _partners(LONG_VOWEL, ch)
    row = _partners(ROWS, ch)
    return [close, vowel, row]


def spellable(reading, choices):
    """True when every character of reading is among choices."""
    return set(reading) <= set(choices)


def build_choices(reading, other_readings, rng, count=10):
    """Returns `count` choice characters as one string, or None.

    The set holds every distinct character of `reading` plus distractors, in
    shuffled order, and never lets one of `other_readings` be spelled (the
    quiz accepts one reading only). None when another reading is already
    spelled by the reading's own characters or when there are too many
    distinct characters.
    """
    own = []
    for c in reading:
        if c not in own:
            own.append(c)
    if len(own) > count:
        return None
    others = [o for o in other_readings if o != reading and is_hiragana_text(o)]
    if any(spellable(o, own) for o in others):
        return None

    chosen = list(own)
    taken = set(own)

    def offer(candidates):
        pool = [c for c in dict.fromkeys(candidates)
                if c not in taken and c not in NOT_A_DISTRACTOR]
        rng.shuffle(pool)
        for c in pool:
            if len(chosen) == count:
                return
            trial = taken | {c}
            if any(spellable(o, trial) for o in others):
                continue
            chosen.append(c)
            taken.add(c)

    tiers = [[], [], []]
    for c in own:
        for i, t in enumerate(distractor_tiers(c)):
            tiers[i].extend(t)
    for t in tiers:
        offer(t)
    offer(COMMON)
    offer([chr(x) for x in range(HIRAGANA_FIRST, HIRAGANA_LAST + 1)])
    if len(chosen) < count:
        return None
    rng.shuffle(chosen)
    return "".join(chosen)
