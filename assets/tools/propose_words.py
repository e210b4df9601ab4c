#!/usr/bin/python3
"""Proposes words for a grade's question table from KANJIDIC and EDICT.

The question tables (assets/data/table) are written by hand; this tool lists
candidates for a person to choose from, first for the kanji of the grade that
the table does not cover yet (or every candidate with --all), one table row
each with the sentence left empty. The candidates are common words written
with kanji of that grade and lower grades (hiragana okurigana allowed) that
hold at least one kanji of the grade itself, so a word belongs to exactly one
grade, fit for children and read the way a schoolchild reads them, easiest
first.

Usage: propose_words.py GRADE [--all] [--tables DIR] [--kanjidic FILE] [--edict FILE]
"""

import argparse
import hashlib
import math
import re
import os
import random
import sys
import unicodedata

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kana  # noqa: E402

GRADES = range(1, 7)
DRILLS = 30
PER_DRILL = 10
PER_GRADE = DRILLS * PER_DRILL
MAX_READING = 8
MAX_WORD = 6          # the word label is 45 points high on a 320-point wide screen
MAX_MEANING = 32
DEFAULT_SEED = 20261222

# Entries with any of these markers are not offered: usually written in kana,
# vulgar, archaic, obscure, rare, irregular or outdated spellings, slang.
EXCLUDED_TAGS = {
    "uk", "vulg", "arch", "obs", "obsc", "rare", "X", "derog", "sens",
    "ok", "oK", "iK", "ik", "io", "ateji", "sl", "m-sl", "net-sl", "dated",
    "poet",
}
# Subject fields whose words are not for a children's game.
UNSUITABLE_FIELDS = {"med", "vulg", "sens", "derog", "X", "col", "hum"}
# Subject fields and forms a child rarely meets: used only when a kanji has
# no other word.
SPECIALIST_FIELDS = {"Buddh", "law", "mil", "hon", "abbr"}

# Meanings that put a word out of a children's game: violence, crime, sex,
# drink, tobacco and drugs, illness, death, war and party politics. "Wife"
# alone is a plain family word (妻, 夫妻); only the senses of a second or
# another man's wife are kept out.
UNSUITABLE_MEANING = re.compile(
    r"\b(kill\w*|murder\w*|suicide|corpse|dead body|execution|war|wars|"
    r"warfare|battle\w*|weapon\w*|bomb\w*|gun\w*|rifle|sword\w*|prison\w*|"
    r"crime|criminal|arrest\w*|questioning|surrender|sex\w*|erotic|"
    r"prostitut\w*|naked|nude|drug\w*|liquor|tavern|pub|drunk\w*|"
    r"drinker|beer|tobacco|cigarette\w*|gambl\w*|disease|chronic|"
    r"cancer|tumou?r|ague|vomit\w*|urine|f(a)?eces|testicle\w*|"
    r"anti-\w+|pro-\w+|legislature|parliament|house of (councillors|"
    r"representatives)|houses of|election\w*|communis\w*|dwarf|vigil|"
    r"funeral|deceased|decease|broke|skint|ambassador|diet|army|soldier\w*|"
    r"troops|commander|battalion|corps|wartime|warrior|"
    r"armament|defeat|enemy|shoot\w*|firing|assault|extermination|poison\w*|"
    r"manure|dung|sperm|ovum|gender|mortality|"
    r"police|prosecutor|judge|judiciary|offen[cs]e|guilty|statute|"
    r"betting|horse racing|smoke|resign\w*|infection|constitution\w*|"
    r"viscera|intestines|bowels|abandoned|delinquency|assassinat\w*|"
    r"complicity|accomplice\w*|concubine|kept woman|"
    r"(second|another's) wife|married woman|cigar\w*|virgin\w*|rice wine|"
    r"political|armament\w*|rioter\w*|insurgent\w*|bowel movement|"
    r"stupid\w*|caucasian|to die(?! (away|down|out))|"
    r"(sudden|brain|through|after) death|death (by|duty)|deathbed|"
    r"life (and|or) death|military (affairs|physician|strength|personnel|"
    r"uniform|preparations|administration|use|service|employ|vehicle|"
    r"government|junta|engineer\w*|secret)|combat engineer\w*|conscription|"
    r"colonel|autopsy|generalissimo|imperial guards?|air defen[cs]e|misfire|"
    r"opposition party|alcohol\w*|(?<!'s )sake|armed forces|militia\w*|"
    r"widow\w*|navy|naval|air force|armies|party-internal|ruling party|"
    r"party interests)\b", re.I)

# Words the rules above cannot tell from good ones, reviewed by hand: odd
# senses (国人 "indigenous person"), grown-up matters, words a child reads
# another way first.
DENY_WORDS = {
    "国人", "心中", "金子", "休する", "一二", "一手", "下野", "福助", "二院",
    "両院", "県会", "自首", "持病", "死去", "悲鳴", "追放", "投薬", "国庫",
    "有事", "反日", "親日", "二宮", "東宮", "太子", "大社", "一首", "下戸",
    "羽目", "仕手", "等身", "下等", "合板", "鋼板", "一打", "同市",
    "二見", "一男", "金石", "土石", "耳目", "上せる", "青山", "直", "五分",
    "二分", "一分", "一元", "米人", "黒人", "公子", "一風", "色気", "死後",
    "命日", "自決", "子宮", "下院", "投下", "待合", "反す", "反る", "注す",
    "次官", "争議", "事変", "自衛", "護国", "国防", "時効", "主犯", "暴行",
    "非行", "無罪", "性的", "婦女", "党", "党議", "保革", "護憲", "憲政",
    "同盟", "加盟", "武装", "乱発", "痛手", "退治", "臓器", "臓", "腸",
    "相殺", "武者", "捨て子", "異議", "延べ", "干る", "看る", "宗家",
    "同氏", "二軍", "参事", "辞す", "公司", "国士", "自任", "余人", "一過",
    "肥", "素子", "内規", "一義", "師事", "政", "経", "否", "操", "本尊",
    "供物", "大蔵", "不孝", "孝行", "忠義", "天皇陛下", "閣議", "都議",
    "現行犯", "死因", "有罪", "当社", "暗殺", "共犯", "人妻",
    "墓穴", "白骨", "公判", "一発", "区議", "閣内", "首班", "利権", "最期",
}

# Kanji whose every word belongs to grown-up politics (党 "party": 野党,
# 党首, 自民党 ...): no word holding one is offered.
DENY_KANJI = set("党")

# Words the meaning rules above block that are still fine for a child,
# reviewed by hand: 犯人 is the culprit of a children's detective story.
ALLOW_WORDS = {"犯人"}

# The main reading where the dictionary gives two common readings that the
# rule in main_entry ranks the wrong way round, reviewed by hand.
READING_OVERRIDES = {
    "一月": "いちがつ", "工場": "こうじょう", "運動場": "うんどうじょう",
    "金星": "きんせい", "夕飯": "ゆうはん", "何人": "なんにん",
    "相対": "そうたい", "面": "めん", "方": "ほう", "園": "えん",
    "上下": "じょうげ", "二重": "にじゅう", "黄金": "おうごん",
    "気質": "きしつ", "実": "み", "牧場": "ぼくじょう",
    "三十日": "さんじゅうにち",
}

# A word whose first sense is only one of these is a fragment, not a word.
FRAGMENT_POS = {"exp", "suf", "pref", "ctr", "n-suf", "n-pref", "aux", "aux-v",
                "aux-adj", "prt", "conj", "cop"}


def read_dictionary(path):
    """Reads a dictionary file in UTF-8 or, as Debian ships them, EUC-JP."""
    data = open(path, "rb").read()
    try:
        return data.decode("utf-8")
    except UnicodeDecodeError:
        return data.decode("euc_jp", errors="replace")


def parse_kanjidic(text):
    """Returns {kanji: (grade, frequency rank or None)} for school grades 1-6."""
    table = {}
    for line in text.splitlines():
        if not line or line.startswith("#"):
            continue
        fields = line.split(" ")
        grade = None
        freq = None
        for f in fields[2:]:
            if f.startswith("{"):
                break
            if f[:1] == "G" and f[1:].isdigit():
                grade = int(f[1:])
            elif f[:1] == "F" and f[1:].isdigit():
                freq = int(f[1:])
        if grade in GRADES:
            table[fields[0]] = (grade, freq)
    return table


def katakana_to_hiragana(text):
    return "".join(chr(ord(c) - 0x60) if "\u30a1" <= c <= "\u30f6" else c
                   for c in text)


def parse_kanjidic_details(text):
    """Returns {kanji: {"on": [...], "kun": [...], "meanings": [...],
    "strokes": n or None}} for every kanji: on readings in hiragana, kun
    readings without their okurigana, both in dictionary order (name readings after T1 left out);
    meanings lower-case, the kanji's main sense first."""
    table = {}
    for line in text.splitlines():
        if not line or line.startswith("#"):
            continue
        head, _, tail = line.partition(" {")
        fields = head.split(" ")
        on, kun = [], []
        strokes = None
        for f in fields[2:]:
            if f[:1] == "T" and f[1:].isdigit():
                break
            if strokes is None and f[:1] == "S" and f[1:].isdigit():
                strokes = int(f[1:])
                continue
            if all("\u30a1" <= c <= "\u30fc" for c in f.strip("-.")):
                on.append(katakana_to_hiragana(f.strip("-")))
            elif kana.is_hiragana_text(f.replace(".", "").strip("-")):
                stem = f.split(".")[0].strip("-")
                if stem and stem not in kun:
                    kun.append(stem)
        meanings = [normal_gloss(m) for m in
                    re.findall(r"\{([^}]*)\}", "{" + tail)]
        table[fields[0]] = {"on": on, "kun": kun, "meanings": meanings,
                            "strokes": strokes}
    return table


def normal_gloss(text):
    """A gloss reduced for comparing senses: lower case, notes in brackets,
    leading 'to' and articles dropped."""
    text = re.sub(r"\([^)]*\)", " ", text.lower())
    words = text.split()
    while len(words) > 1 and words[0] in ("to", "a", "an", "the"):
        words.pop(0)
    return " ".join(words)


def _leading_groups(field):
    """Splits '(n) (1) gloss' into (['n', '1'], 'gloss')."""
    groups = []
    s = field.lstrip()
    while s.startswith("("):
        end = s.find(")")
        if end < 0:
            break
        groups.append(s[1:end])
        s = s[end + 1:].lstrip()
    return groups, s


def parse_edict_line(line):
    """Parses one EDICT line into a dict, or None for kana-only or odd lines.

    Keys: word, reading, common (marked (P)), tags (markers of the first
    sense, which include those that stand for the whole entry), senses (lists
    of glosses).
    """
    head, sep, body = line.partition(" /")
    if not sep or " [" not in head:
        return None
    word, _, reading = head.partition(" [")
    reading = reading.rstrip("]")
    entry = {"word": word, "reading": reading, "common": False,
             "tags": set(), "senses": []}
    for field in body.strip().strip("/").split("/"):
        if field == "(P)":
            entry["common"] = True
            continue
        if field.startswith("EntL"):
            continue
        groups, gloss = _leading_groups(field)
        new_sense = not entry["senses"]
        pos = set()
        for g in groups:
            parts = [p.strip() for p in g.split(",")]
            if all(p.isdigit() for p in parts):
                new_sense = True
            else:
                pos.update(parts)
        if new_sense:
            entry["senses"].append([])
        if len(entry["senses"]) == 1:
            entry["tags"] |= pos
        if gloss:
            entry["senses"][-1].append(gloss)
    return entry


def clean_meaning(glosses, limit=MAX_MEANING):
    """English line from the first sense's glosses: notes in brackets dropped,
    no commas and none of the record separators, at most `limit` characters."""
    pieces = meaning_pieces(glosses)
    if not pieces:
        return ""
    fitting = [p for p in pieces if len(p) <= limit]
    if not fitting:
        return _cut_words(pieces[0], limit)
    line = fitting[0]
    for p in fitting[1:]:
        if p in line.split(" / "):
            continue
        if len(line) + 3 + len(p) > limit:
            break
        line += " / " + p
    return line


def meaning_is_whole(glosses, limit=MAX_MEANING):
    """False when the English line has to be a gloss cut short."""
    return any(len(p) <= limit for p in meaning_pieces(glosses))


def meaning_pieces(glosses):
    """The first sense's glosses cleaned, split at commas."""
    pieces = []
    for g in glosses:
        out = []
        depth = 0
        for ch in g:
            if ch in "({[":
                depth += 1
            elif ch in ")}]":
                depth = max(0, depth - 1)
            elif depth == 0:
                out.append(ch)
        text = unicodedata.normalize("NFKD", "".join(out))
        text = "".join(c for c in text if 32 <= ord(c) < 127)
        for bad in ";=\"":
            text = text.replace(bad, " ")
        text = re.sub(r"(\d),(\d)", r"\1\2", text)  # 1,000
        for part in text.split(","):
            part = " ".join(part.split()).strip(" '")
            if part:
                pieces.append(part)
    return pieces


DANGLING = {"a", "an", "the", "of", "to", "and", "or", "in", "on", "at", "for",
            "with", "by", "from", "as", "one's", "e.g."}


def _cut_words(text, limit):
    """Shortens text to at most limit characters at a word boundary, without
    leaving a dangling article or preposition at the end."""
    words = text.split(" ")
    while len(words) > 1 and (len(" ".join(words)) > limit
                              or words[-1].lower() in DANGLING):
        words.pop()
    return " ".join(words)[:limit].rstrip(" '")


def word_kanji(word, grades):
    """The kanji of `word`, or None when it holds a character other than
    school kanji and hiragana."""
    ks = []
    for ch in word:
        if ch in grades:
            ks.append(ch)
        elif not kana.is_hiragana(ch):
            return None
    return ks


def word_grade(word, grades):
    ks = word_kanji(word, grades)
    if not ks:
        return None
    return max(grades[k][0] for k in ks)


# Glosses that name something a child can point at, do or feel, by kind,
# reviewed by hand. A word whose main sense is one of these is easy to
# picture; the first gloss (or its last word: "winter vacation" is a
# vacation) is looked up after plurals and a leading "to" are dropped.
CONCRETE_GLOSSES = {
    "animals": """dog cat bird horse cow cattle ox pig sheep goat fish insect bug
        bee ant butterfly frog snake mouse rat rabbit bear monkey elephant
        lion tiger fox wolf deer turtle tortoise crab shrimp chicken hen duck
        crow sparrow swallow pigeon owl whale dolphin shellfish worm silkworm
        animal beast pet feather wing tail egg nest shell""",
    "plants": """tree flower grass leaf plant seed root branch bamboo pine cherry
        rose chrysanthemum rice wheat bean potato forest wood woods fruit
        blossom bud sprout""",
    "food": """food meal rice tea water milk meat bread cake sugar salt oil soup
        vegetable apple orange egg noodle breakfast lunch dinner supper
        snack candy sweets drink juice cooking dish""",
    "body": """body head face eye ear nose mouth tooth teeth tongue lip neck
        shoulder arm hand finger nail leg foot toe back chest belly stomach
        heart hair skin bone blood voice forehead knee elbow brain muscle
        lung breath tear tears""",
    "people": """person people man woman child children boy girl baby friend
        mother father parent brother sister grandmother grandfather family
        teacher student pupil doctor king princess prince guest
        master owner adult grown-up kid son daughter husband uncle aunt
        twins everybody everyone""",
    "nature": """sun moon star sky cloud rain snow wind storm thunder lightning
        sea ocean river lake pond mountain hill valley island beach shore
        field rock stone sand earth ground soil fire water ice light
        shadow shade wave spring forest planet rainbow weather
        morning noon evening night afternoon midday dawn sunset""",
    "places": """house home room school classroom shop store station park garden
        road street path bridge gate door window wall roof floor stairs
        village town city country hospital library temple shrine castle
        tower market field farm factory playground pool kitchen toilet
        bath hall port harbour harbor zoo airport""",
    "things": """book notebook paper pencil pen picture drawing painting letter
        desk chair table bed box bag cup bowl plate chopsticks knife ball
        toy doll kite clock watch umbrella hat cap shoe shoes clothes
        kimono shirt button thread needle string rope stick pole ticket
        coin money car train ship boat bus bicycle airplane plane vehicle
        wheel key bell drum flag map glass mirror bottle candle lamp
        stamp seal bucket basket brush gift present prize medal song
        music game sport picture-book photo photograph telephone radio
        television machine tool iron gold silver copper cloth silk cotton
        leather wool board ladder sword net""",
    "colours and numbers": """red blue green yellow white black brown purple
        colour color one two three four five six seven eight nine ten
        hundred thousand number""",
    "time": """day today tomorrow yesterday week month year spring summer
        autumn fall winter holiday vacation birthday new year sunday
        monday tuesday wednesday thursday friday saturday hour minute
        now""",
    "actions": """eat drink see look watch hear listen walk run go come sleep
        wake read write sing play swim fly buy sell open close
        shut stand sit wash cut make cook draw speak talk say laugh smile
        cry weep throw catch push pull wait meet rest study learn teach
        take give put carry hold enter leave return wear ride climb jump
        dance count call help wash rise fall drop grow bloom sew tie
        think answer ask breathe paint build shine burn boil""",
    "qualities": """big large small little long short high tall low new old hot
        cold warm cool bright dark fast quick slow strong weak heavy light
        sweet happy sad fun pleasant beautiful pretty early late many few
        near far wide narrow thick thin round soft hard good bad kind
        busy clean dirty young""",
}

# Endings of English nouns for ideas rather than things (ratio, nature,
# system and the like are caught by the part of speech and by being on no
# list: see concreteness).
ABSTRACT_ENDINGS = ("tion", "sion", "ity", "ness", "ment", "ism", "ance",
                    "ence", "ship", "hood", "ency", "ancy", "ology", "ture",
                    "ics", "dom", "ure")


VERB_KINDS = ("actions",)
ADJECTIVE_KINDS = ("qualities", "colours and numbers")
NOUN_KINDS = tuple(k for k in CONCRETE_GLOSSES if k != "actions")


def _concrete_set(kinds):
    return frozenset(w for k in kinds for w in CONCRETE_GLOSSES[k].split())


CONCRETE_BY_POS = {"verb": _concrete_set(VERB_KINDS),
                   "adjective": _concrete_set(ADJECTIVE_KINDS),
                   "noun": _concrete_set(NOUN_KINDS)}
MODIFIERS = _concrete_set(CONCRETE_GLOSSES) | {"living", "japanese", "open"}
# Listed glosses that also name an institution, a group or an idea: a
# compound read the Sino-Japanese way with one of these (支部 "branch",
# 一派 "school", 一団 "body", 低下 "fall") is not the thing itself, and
# neither is such a compound whose meaning is a quality (小型 "small").
AMBIGUOUS = frozenset("""branch school body fall party new small large big
    one people world light office""".split())


def _gloss_key(gloss):
    g = normal_gloss(gloss)
    g = re.sub(r"[^a-z' -]", " ", g)
    return " ".join(g.split())


def _part_of_speech(tags):
    if any(t.startswith("v") and t not in ("vs", "vs-s") for t in tags):
        return "verb"
    if "adj-i" in tags:
        return "adjective"
    return "noun"


def _concrete_gloss(gloss, kind):
    """Whether one gloss names a concrete thing of `kind`: the whole gloss
    is on the list, or it is two words, a listed modifier and a listed head
    ("winter vacation", "pine tree"; not "right wing", "national sport")."""
    words = CONCRETE_BY_POS[kind]

    def listed(w):
        return w in words or (w.endswith("s") and w[:-1] in words)

    g = _gloss_key(gloss)
    parts = g.split()
    if not parts:
        return False
    if len(parts) == 1 or g in words:
        return listed(g)
    return len(parts) == 2 and parts[0] in MODIFIERS and listed(parts[1])


def concreteness(entry, native=True):
    """+1 when the word's main sense is something a child can picture or do
    (its first gloss is on CONCRETE_GLOSSES for its part of speech), -1 when
    it names an idea (an abstract ending, an adjectival noun or a noun of
    doing, and no concrete gloss among its first three), else 0. `native`
    is False for a compound read the Sino-Japanese way (see AMBIGUOUS)."""
    glosses = entry["senses"][0] if entry["senses"] else []
    if not glosses:
        return 0
    kind = _part_of_speech(entry["tags"])
    first = _gloss_key(glosses[0])
    if _concrete_gloss(glosses[0], kind) and (
            native or (first not in AMBIGUOUS
                       and first not in CONCRETE_BY_POS["adjective"])):
        return 1
    if any(_concrete_gloss(g, kind) for g in glosses[1:3]):
        return 0
    head = _gloss_key(glosses[0]).split(" of ")[0].split()
    if (head and head[-1].endswith(ABSTRACT_ENDINGS)) or (
            entry["tags"] & {"adj-na", "vs"}):
        return -1
    return 0


def difficulty(entry, grades, details):
    """Higher is harder, in about "kana of reading": the reading's length
    first; then how picturable the meaning is (a concrete word is worth two
    kana less, an abstract one two more); a one-kanji word read in its
    Sino-Japanese reading is usually a bound morpheme (部 "department", 性
    "nature") unless it is concrete; rarer and denser kanji (newspaper
    frequency rank, strokes) are harder; a compound that adds one new kanji
    to kanji of lower grades is easier."""
    word, reading = entry["word"], entry["reading"]
    ks = word_kanji(word, grades)
    ranks = [grades[k][1] or 2500 for k in ks]
    rarity = sum(math.log2(r) for r in ranks) / len(ranks)
    strokes = max(details.get(k, {}).get("strokes") or 10 for k in ks)
    g = max(grades[k][0] for k in ks)
    older = sum(1 for k in ks if grades[k][0] < g)
    native = on_readings_used(word, reading, details) == 0
    concrete = concreteness(entry, native or len(ks) == 1)
    score = (1.0 * len(reading) + 0.5 * len(ks) + 0.25 * rarity
             + 0.08 * strokes - 0.4 * min(older, len(ks) - 1)
             - 2.0 * concrete)
    if not native:
        if len(ks) == 1:
            score += 0.5 if concrete > 0 else 1.5
        elif concrete <= 0:
            score += 0.5
    return score


def _sound_variants(part):
    """A kanji reading as it sounds inside a word: voiced at the start
    (rendaku: かわ in 川, がわ in 小川) and doubled at the end (がく in
    学校 as がっ)."""
    out = {part}
    for g in kana.VOICING:
        if part[0] == g[0]:
            out.update(v + part[1:] for v in g[1:])
    for p in list(out):
        if len(p) > 1 and p[-1] in "くきつち":
            out.add(p[:-1] + "っ")
    return out


def on_readings_used(word, reading, details):
    """How many kanji of `word` take a Sino-Japanese (on) reading in
    `reading`, counting the split with the fewest; 0 when the reading does
    not split into the kanji's own readings (今日 as きょう, a reading of the
    whole word that only lives on in everyday use)."""
    memo = {}

    def split(i, j):
        if i == len(word):
            return 0 if j == len(reading) else None
        if (i, j) in memo:
            return memo[(i, j)]
        ch = word[i]
        best = None
        if kana.is_hiragana(ch):
            if reading.startswith(ch, j):
                best = split(i + 1, j + 1)
        else:
            info = details.get(ch, {"on": [], "kun": []})
            for cost, parts in ((0, info["kun"]), (1, info["on"])):
                for part in parts:
                    for v in _sound_variants(part):
                        if reading.startswith(v, j):
                            rest = split(i + 1, j + len(v))
                            if rest is not None and (best is None
                                                     or rest + cost < best):
                                best = rest + cost
        memo[(i, j)] = best
        return best

    count = split(0, 0)
    return 0 if count is None else count


def gloss_rank(entry, details):
    """For a one-kanji word: the position among the kanji's own meanings of
    the first one the entry's first sense gives (本 as ほん, "book", is the
    kanji's main sense; as もと, "origin", its fourth), or None when the
    entry means none of them (多 as た, "multi-": a reading that only lives
    in compounds)."""
    meanings = details.get(entry["word"], {}).get("meanings", [])
    glosses = {normal_gloss(g) for g in entry["senses"][0]}
    glosses |= {g + "s" for g in glosses}  # 肺 "lung", kanji meaning "lungs"
    ranks = [i for i, m in enumerate(meanings) if m in glosses]
    return min(ranks) if ranks else None


def suitable_entry(e):
    """Whether an entry is fit for a children's game (see UNSUITABLE_*)."""
    if (e["word"] in DENY_WORDS or e["tags"] & UNSUITABLE_FIELDS
            or DENY_KANJI & set(e["word"])):
        return False
    if e["word"] in ALLOW_WORDS:
        return True
    return not any(UNSUITABLE_MEANING.search(g) for g in e["senses"][0])


def main_entry(es, details):
    """The entry whose reading a schoolchild gives for the written word.

    One kanji on its own: the reading whose first sense is the kanji's main
    meaning; then its native (kun) reading, the word the kanji stands for
    when written alone, except for numerals, which are counted in on
    readings (十 じゅう). A longer word: the reading with the fewest on
    readings (悪口 わるくち, 今日 きょう). Abbreviations (日 as "Sunday")
    come last; the richest entry breaks a tie. None when no reading of a
    one-kanji word carries the kanji's meaning."""
    single = len(es[0]["word"]) == 1

    def key(e):
        ons = on_readings_used(e["word"], e["reading"], details)
        if single:
            rank = gloss_rank(e, details)
            if "num" in e["tags"]:
                ons = -ons
            first = (rank is None, rank or 0)
        else:
            first = ()
        return (("abbr" in e["tags"],) + first
                + (ons, -len(e["senses"]), -sum(len(s) for s in e["senses"]),
                   e["reading"]))

    override = READING_OVERRIDES.get(es[0]["word"])
    for e in es:
        if e["reading"] == override:
            return e
    best = min(es, key=key)
    if single and gloss_rank(best, details) is None:
        return None
    return best


def word_rng(seed, word):
    digest = hashlib.sha256(("%d:%s" % (seed, word)).encode("utf-8")).digest()
    return random.Random(int.from_bytes(digest[:8], "big"))


# Verb stems used as nouns (上げ "tuck", 入り "entering") make odd questions
# next to their verbs.
U_ROW = "うくぐすつぬぶむる"
STEM_ENDINGS = "いきぎしちにびみりえけげせてねべめれ"


def is_stem_noun(word, common_words):
    """True for a word like 立ち whose verb (立つ, or 上げる for 上げ) is
    itself a common word."""
    if len(word) < 2 or word[-1] not in STEM_ENDINGS:
        return False
    stem = word[:-1]
    return (word + "る") in common_words or any(
        (stem + u) in common_words for u in U_ROW if stem + u != word)


def is_fragment(tags):
    """True for entries that are only a prefix, suffix, counter or particle."""
    if not tags & FRAGMENT_POS:
        return False
    return not any(t in ("n", "n-adv", "n-t", "int", "num", "pn")
                   or t.startswith(("v", "adj", "adv")) for t in tags)


def usable_entry(e, grades):
    """Whether an entry can become a question: see the module comment."""
    w, r = e["word"], e["reading"]
    if e["tags"] & EXCLUDED_TAGS or is_fragment(e["tags"]):
        return False
    if not (1 <= len(w) <= MAX_WORD) or word_grade(w, grades) is None:
        return False
    if not kana.is_hiragana_text(r) or len(r) > MAX_READING:
        return False
    return bool(e["senses"]) and bool(clean_meaning(e["senses"][0]))


def collect_candidates(entries, grades, seed, details):
    """One candidate per usable word: {word: record dict}."""
    readings = {}
    for e in entries:
        readings.setdefault(e["word"], []).append(e["reading"])
    usable = {}
    for e in entries:
        if e["common"] and usable_entry(e, grades):
            usable.setdefault(e["word"], []).append(e)
    common_words = {e["word"] for e in entries if e["common"]}
    out = {}
    for w, es in usable.items():
        # The word's main reading only: falling back to a minor one (入る as
        # いる when はいる cannot get a fair choice set) would ask for a
        # reading a child does not expect. An abbreviation (日 as "Sunday")
        # is never the main reading when there is another.
        e = main_entry(es, details)
        if e is None or not suitable_entry(e):
            continue
        r = e["reading"]
        choices = kana.build_choices(r, readings[w], word_rng(seed, w))
        if choices is None:
            continue
        # Last-resort words: a verb stem used as a noun (上げ "tuck" next
        # to 上げる), a specialist's word, a meaning that has to be cut.
        weak = (is_stem_noun(w, common_words)
                or bool(e["tags"] & SPECIALIST_FIELDS)
                or not meaning_is_whole(e["senses"][0]))
        out[w] = {"word": w, "reading": r, "choices": choices,
                  "meaning": clean_meaning(e["senses"][0]),
                  "grade": word_grade(w, grades), "weak": weak,
                  "score": difficulty(e, grades, details)}
    return out


def select_grade(cands, grade_kanji):
    """Picks PER_GRADE words: first the easiest word for every coverable
    kanji, then the easiest others, spreading them over as many kanji as
    possible. Weak words only stand in for a kanji that has no other."""
    order = sorted((c for c in cands if not c["weak"]),
                   key=lambda c: (c["score"], c["word"]))
    by_kanji = {k: [c for c in cands if k in c["word"]] for k in grade_kanji}
    chosen = []
    picked = set()
    covered = set()
    for k in sorted(grade_kanji, key=lambda k: (len(by_kanji[k]), k)):
        if k in covered or not by_kanji[k]:
            continue
        best = min(by_kanji[k], key=lambda c: (c["weak"], c["score"], c["word"]))
        chosen.append(best)
        picked.add(best["word"])
        covered |= set(best["word"]) & grade_kanji
    use = {k: 0 for k in grade_kanji}
    for c in chosen:
        for k in set(c["word"]) & grade_kanji:
            use[k] += 1
    cap = 1
    while len(chosen) < PER_GRADE and any(c["word"] not in picked for c in order):
        cap += 1
        for c in order:
            if len(chosen) == PER_GRADE:
                break
            if c["word"] in picked:
                continue
            ks = set(c["word"]) & grade_kanji
            if any(use[k] >= cap for k in ks):
                continue
            chosen.append(c)
            picked.add(c["word"])
            for k in ks:
                use[k] += 1
    chosen.sort(key=lambda c: (c["score"], c["word"]))
    # Within a drill the readings grow longer from question to question.
    drills = [sorted(chosen[i:i + PER_DRILL],
                     key=lambda c: (len(c["reading"]), c["score"], c["word"]))
              for i in range(0, len(chosen), PER_DRILL)]
    chosen = [c for d in drills for c in d]
    uncovered = sorted(k for k in grade_kanji if k not in covered)
    return chosen, uncovered


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    here = os.path.dirname(os.path.abspath(__file__))
    ap.add_argument("grade", type=int, choices=list(GRADES))
    ap.add_argument("--tables", default=os.path.join(here, "..", "data", "table"))
    ap.add_argument("--kanjidic", default="/usr/share/edict/kanjidic")
    ap.add_argument("--edict", default="/usr/share/edict/edict")
    ap.add_argument("--seed", type=int, default=DEFAULT_SEED)
    ap.add_argument("--all", action="store_true",
                    help="every candidate, not only those of kanji the table leaves out")
    args = ap.parse_args(argv)

    kanjidic_text = read_dictionary(args.kanjidic)
    grades = parse_kanjidic(kanjidic_text)
    entries = []
    for line in read_dictionary(args.edict).splitlines()[1:]:
        if "\ufffd" in line:
            continue
        e = parse_edict_line(line)
        if e:
            entries.append(e)
    details = parse_kanjidic_details(kanjidic_text)
    cands = collect_candidates(entries, grades, args.seed, details)

    have = set()
    path = os.path.join(args.tables, "grade%d.tsv" % args.grade)
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            have = {line.split("\t")[0] for line in f.read().splitlines()[1:]}
    grade_kanji = {k for k, (gg, _) in grades.items() if gg == args.grade}
    missing = grade_kanji - set("".join(have))
    mine = sorted((c for c in cands.values()
                   if c["grade"] == args.grade and c["word"] not in have
                   and (args.all or set(c["word"]) & missing)),
                  key=lambda c: (c["weak"], c["score"], c["word"]))
    for c in mine:
        sys.stdout.write("%s\t%s\t\t%s%s\n" % (c["word"], c["reading"], c["meaning"].replace(" / ", "; "),
                                             "\t(weak)" if c["weak"] else ""))
    return 0


if __name__ == "__main__":
    sys.exit(main())
