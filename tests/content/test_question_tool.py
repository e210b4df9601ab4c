#!/usr/bin/python3
"""Unit tests of the question generator's pure pieces (assets/tools)."""

import os
import random
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "assets", "tools"))
sys.path.insert(0, HERE)

import check_questions  # noqa: E402
import kana  # noqa: E402
import line_layout  # noqa: E402
import make_questions as mq  # noqa: E402
import question_table as qt  # noqa: E402
import propose_words as pw  # noqa: E402
import tagger  # noqa: E402

SEEDS = range(200)


class ChoiceSets(unittest.TestCase):
    # (reading, the word's other dictionary readings)
    PLAYABLE = [
        ("きょう", ["こんにち", "こんじつ", "こんち"]),          # 今日
        ("にほん", ["にっぽん"]),                                # 日本
        ("いち", ["いっち", "いつ", "ひ", "ひい", "ひと", "ひとつ"]),  # 一
        ("じょうず", ["うわて", "かみて", "じょうしゅ", "じょうて"]),  # 上手
        ("おとな", ["たいじん", "だいにん"]),                    # 大人
        ("ひと", ["ひとつ", "いち"]),
        ("がっこう", []),
        ("りゅうひょう", []),
    ]

    def test_choices_hold_reading_and_never_spell_another_reading(self):
        for reading, others in self.PLAYABLE:
            for seed in SEEDS:
                with self.subTest(reading=reading, seed=seed):
                    c = kana.build_choices(reading, others, random.Random(seed))
                    self.assertIsNotNone(c)
                    self.assertEqual(len(c), 10)
                    self.assertEqual(len(set(c)), 10)
                    self.assertTrue(set(reading) <= set(c))
                    for o in others:
                        if o != reading:
                            self.assertFalse(set(o) <= set(c), o)

    def test_reading_that_contains_another_reading_gets_no_set(self):
        cases = [("ひとつ", ["ひと"]), ("ひい", ["ひ"]), ("こんにち", ["にち"])]
        for reading, others in cases:
            with self.subTest(reading=reading):
                self.assertIsNone(kana.build_choices(reading, others, random.Random(1)))

    def test_more_than_ten_distinct_characters_gets_no_set(self):
        self.assertIsNone(kana.build_choices("あいうえおかきくけこさ", [], random.Random(1)))

    def test_katakana_readings_do_not_block(self):
        self.assertIsNotNone(kana.build_choices("いち", ["イー"], random.Random(1)))

    def test_distractors_are_the_tempting_partners(self):
        # voiced, small and long-vowel partners come before anything else
        cases = [("か", "が"), ("つき", "っ"), ("さ", "ざ"), ("ほ", "ぼ"),
                 ("や", "ゃ"), ("とう", "お")]
        for reading, partner in cases:
            for seed in range(20):
                with self.subTest(reading=reading, seed=seed):
                    c = kana.build_choices(reading, [], random.Random(seed))
                    self.assertIn(partner, c)

    def test_rare_kana_are_never_offered(self):
        for seed in SEEDS:
            c = kana.build_choices("ち", [], random.Random(seed))
            self.assertFalse(set(c) & kana.NOT_A_DISTRACTOR, c)

    def test_same_seed_same_set(self):
        a = kana.build_choices("がっこう", [], random.Random(7))
        b = kana.build_choices("がっこう", [], random.Random(7))
        self.assertEqual(a, b)


class Meanings(unittest.TestCase):
    CASES = [
        (["to eat"], "to eat"),
        (["Japan (esp. in formal contexts)"], "Japan"),
        (["this day, today"], "this day / today"),
        (["above", "up", "over", "elder (e.g. daughter)", "top of the head"],
         "above / up / over / elder"),
        (['the "in" thing', "fashion"], "the in thing / fashion"),
        (["resuming work after the New Year holidays"], "resuming work after the New Year"),
        (["the sort of thing one says to the boss"], "the sort of thing one says"),
        (["a=b; c"], "a b c"),
        (["parents'"], "parents"),
        (["café"], "cafe"),
    ]

    def test_cleaned_first_sense(self):
        for glosses, want in self.CASES:
            with self.subTest(glosses=glosses):
                got = pw.clean_meaning(glosses)
                self.assertEqual(got, want)
                self.assertLessEqual(len(got), 32)
                for bad in ",;=\"":
                    self.assertNotIn(bad, got)


class Entries(unittest.TestCase):
    GRADES = {"上": (1, 35), "手": (1, 60), "今": (2, 49), "日": (1, 1),
              "茶": (2, 1000), "局": (3, 500)}

    def test_tags_of_later_senses_do_not_count(self):
        e = pw.parse_edict_line(
            "上 [うえ] /(n,adj-no) (1) above/up/(n) (2) top/(n-suf) (3) (arch) emperor/(P)/")
        self.assertTrue(e["common"])
        self.assertEqual(e["tags"], {"n", "adj-no"})
        self.assertEqual(e["senses"][0], ["above", "up"])
        self.assertTrue(pw.usable_entry(e, self.GRADES))

    def test_entries_that_never_become_questions(self):
        lines = [
            "上手 [じょうしゅ] /(ok) (adj-na,n) (1) skillful/(P)/",  # outdated
            "今日 [けふ] /(arch) (n) today/(P)/",                     # archaic
            "日 [ひ] /(n) (uk) day/(P)/",                             # usually kana
            "日 [にち] /(suf) day of the month/(P)/",                 # suffix only
            "今日 [コンニチ] /(n) today/(P)/",                         # katakana reading
            "日本茶 [にほんちゃ] /(n) Japanese tea/(P)/",              # 本 not a school kanji here
            "局 [きょく] /(n) bureau/(P)/",                            # fine, but grade 3
        ]
        usable = [pw.usable_entry(pw.parse_edict_line(l), self.GRADES) for l in lines]
        self.assertEqual(usable, [False, False, False, False, False, False, True])

    def test_word_grade_is_its_highest_kanji(self):
        self.assertEqual(pw.word_grade("今日", self.GRADES), 2)
        self.assertEqual(pw.word_grade("上手", self.GRADES), 1)
        self.assertIsNone(pw.word_grade("おちゃ", self.GRADES))
        self.assertIsNone(pw.word_grade("上々", self.GRADES))

    def test_kanjidic_line(self):
        t = pw.parse_kanjidic("# header\n"
                              "亜 3021 U4e9c B1 G8 S7 F1509 {Asia}\n"
                              "日 467C U65e5 B72 G1 S4 F1 {day} {sun}\n"
                              "茨 3070 U8328 B140 G4 S9 {briar}\n")
        self.assertEqual(t, {"日": (1, 1), "茨": (4, None)})


class MainReading(unittest.TestCase):
    """The reading asked for is the one a schoolchild gives the word."""
    KANJIDIC = pw.parse_kanjidic_details(
        "本 4B5C U672c G1 ホン もと T1 まと {book} {present} {main} {origin}\n"
        "十 3D3D U5341 G1 ジュウ ジッ とお と T1 そ {ten}\n"
        "心 3F34 U5fc3 G2 シン こころ -ごころ {heart} {mind} {spirit}\n"
        "多 423F U591a G2 タ おお.い {many} {frequent} {much}\n"
        "悪 092A U60aa G3 アク オ わる.い {bad} {vice}\n"
        "口 3841 U53e3 G1 コウ ク くち {mouth}\n"
        "今 3A23 U4eca G2 コン キン いま {now}\n"
        "日 467C U65e5 G1 ニチ ジツ ひ -び -か {day} {sun} {Japan}\n"
        "肺 4B7F U80ba G6 ハイ {lungs}\n")
    CASES = [
        (["本 [ほん] /(n) (1) book/volume/(pref) (2) this/(P)/",
          "本 [もと] /(n) (1) origin/source/(n) (2) base/(n) (3) cause/(P)/"], "ほん"),
        (["十 [じゅう] /(num) ten/(P)/", "十 [とお] /(num) (1) ten/(n) (2) age ten/(P)/"],
         "じゅう"),
        (["心 [こころ] /(n) (1) mind/heart/spirit/(P)/",
          "心 [しん] /(n) (1) heart/mind/(n) (2) core/(n) (3) centre/(P)/"], "こころ"),
        (["悪口 [あっこう] /(n,vs) slander/abuse/(P)/",
          "悪口 [わるくち] /(n,vs) slander/abuse/(P)/"], "わるくち"),
        (["今日 [きょう] /(n-t) today/(P)/",
          "今日 [こんにち] /(n-t) (1) today/(n-t) (2) nowadays/(P)/"], "きょう"),
        (["日 [にち] /(n) (1) (abbr) Sunday/(suf) (2) day/(P)/",
          "日 [ひ] /(n-adv,n-t) (1) day/days/(P)/"], "ひ"),
        (["肺 [はい] /(n) lung/(P)/"], "はい"),
        (["多 [た] /(n,pref) multi-/(P)/"], None),   # lives only in compounds
    ]

    def test_reading_of_each_word(self):
        for lines, want in self.CASES:
            with self.subTest(word=lines[0].split(" ")[0]):
                es = [pw.parse_edict_line(l) for l in lines]
                e = pw.main_entry(es, self.KANJIDIC)
                self.assertEqual(e["reading"] if e else None, want)

    def test_on_readings_counted_through_sound_changes(self):
        cases = [("学校", "がっこう", 2), ("小川", "おがわ", 0), ("今日", "きょう", 0),
                 ("毎月", "まいつき", 1)]
        details = pw.parse_kanjidic_details(
            "学 3358 U5b66 G1 ガク まな.ぶ {study}\n校 3935 U6821 G1 コウ キョウ {school}\n"
            "小 3E2E U5c0f G1 ショウ ちい.さい こ- お- {little}\n川 406E U5ddd G1 セン かわ {river}\n"
            "今 3A23 U4eca G2 コン キン いま {now}\n日 467C U65e5 G1 ニチ ジツ ひ {day}\n"
            "毎 4B88 U6bce G2 マイ ごと {every}\n月 376E U6708 G1 ゲツ ガツ つき {month}\n")
        for word, reading, want in cases:
            with self.subTest(word=word):
                self.assertEqual(pw.on_readings_used(word, reading, details), want)


class Suitability(unittest.TestCase):
    def test_words_unfit_for_children(self):
        cases = [
            ("犬 [いぬ] /(n) dog/(P)/", True),
            ("心中 [しんじゅう] /(n,vs) double suicide/(P)/", False),
            ("暗殺 [あんさつ] /(n,vs) assassination/killing/(P)/", False),
            ("国人 [こくじん] /(n) (1) indigenous person/(P)/", False),   # reviewed by hand
            ("酒場 [さかば] /(n) bar/pub/tavern/(P)/", False),
            ("反日 [はんにち] /(adj-no,n) anti-Japanese/(P)/", False),
            ("出産 [しゅっさん] /(med) (n,vs) childbirth/(P)/", False),
            ("暗殺 [あんさつ] /(n,vs) assassination/(P)/", False),
            ("共犯 [きょうはん] /(n) complicity/(P)/", False),
            ("人妻 [ひとづま] /(n) (1) married woman/(n) (2) another's wife/(P)/", False),
            ("後妻 [ごさい] /(n) second wife/(P)/", False),
            # family words that say "wife" are plain words
            ("夫妻 [ふさい] /(n) husband and wife/married couple/(P)/", True),
            ("妻 [つま] /(n) (1) wife/(n) (2) (arch) my dear/(P)/", True),
            # a detective story's culprit, kept although "criminal" is a gloss
            ("犯人 [はんにん] /(n) offender/criminal/culprit/(P)/", True),
            ("犯罪 [はんざい] /(n,adj-no) crime/offence/offense/(P)/", False),
            ("日本酒 [にほんしゅ] /(n) sake/Japanese rice wine/(P)/", False),
            ("仮に [かりに] /(adv) supposing/for argument's sake/(P)/", True),
            ("葉巻 [はまき] /(n) cigar/(P)/", False),
            ("亡くなる [なくなる] /(v5r,vi) to die/(P)/", False),
            ("遠ざかる [とおざかる] /(v5r,vi) to go away/to die away/(P)/", True),
            ("軍事 [ぐんじ] /(n,adj-no) military affairs/(P)/", False),
            ("武道 [ぶどう] /(n) martial arts/military arts/Bushido/(P)/", True),
            ("一方 [いっぽう] /(n) one (esp. of two)/one party/(P)/", True),
            ("野党 [やとう] /(n) opposition party/(P)/", False),
            ("党首 [とうしゅ] /(n) party leader/(P)/", False),       # every 党 word is politics
            ("処女 [しょじょ] /(n) virgin/maiden/(P)/", False),
        ]
        for line, want in cases:
            with self.subTest(line=line):
                self.assertEqual(pw.suitable_entry(pw.parse_edict_line(line)), want)

    def test_verb_stems_are_stem_nouns(self):
        common = {"上げる", "立つ", "休む", "上げ", "立ち", "休み", "山"}
        self.assertTrue(pw.is_stem_noun("上げ", common))
        self.assertTrue(pw.is_stem_noun("立ち", common))
        self.assertFalse(pw.is_stem_noun("山", common))

    def test_weak_words_only_cover_kanji_nothing_else_covers(self):
        def cand(word, score, weak):
            return {"word": word, "reading": "あ", "score": score, "weak": weak}
        cands = [cand("上げ", 0.0, True), cand("上", 1.0, False),
                 cand("立ち", 0.0, True)]
        cands += [cand("山%d" % i, 2.0 + i, False) for i in range(400)]
        chosen, uncovered = pw.select_grade(cands, {"上", "立", "山"})
        words = {c["word"] for c in chosen}
        self.assertIn("上", words)
        self.assertNotIn("上げ", words)
        self.assertIn("立ち", words)     # the only word for 立
        self.assertEqual(uncovered, [])


class Difficulty(unittest.TestCase):
    """Drill 1 gets concrete everyday words, abstract words come late."""
    GRADES = {"犬": (1, 1326), "部": (3, 36), "象": (5, 1000), "性": (5, 31),
              "検": (5, 300), "査": (5, 400), "冬": (2, 900), "休": (1, 600),
              "支": (5, 200), "食": (2, 300), "理": (2, 50), "由": (3, 200),
              "一": (1, 2), "派": (6, 300)}
    DETAILS = pw.parse_kanjidic_details(
        "犬 3824 U72ac G1 S4 F1326 ケン いぬ {dog}\n"
        "部 4974 U90e8 G3 S11 S10 F36 ブ -べ {section} {bureau}\n"
        "象 3E5D U8c61 G5 S12 F1000 ショウ ゾウ かたど.る {elephant}\n"
        "性 4000 U6027 G5 S8 F31 セイ ショウ さが {sex} {gender} {nature}\n"
        "検 3821 U691c G5 S12 F300 ケン しら.べる {examination}\n"
        "査 3A3A U67fb G5 S9 F400 サ {investigate}\n"
        "冬 455F U51ac G2 S5 F900 トウ ふゆ {winter}\n"
        "休 355F U4f11 G1 S6 F600 キュウ やす.む {rest}\n"
        "支 3B59 U652f G5 S4 F200 シ ささ.える {branch}\n"
        "食 3F29 U98df G2 S9 F300 ショク た.べる く.う {eat}\n"
        "理 4D7D U7406 G2 S11 F50 リ {logic}\n"
        "由 4933 U7531 G3 S5 F200 ユ ユウ よし {reason}\n"
        "一 306C U4e00 G1 S1 F2 イチ イツ ひと {one}\n"
        "派 4749 U6d3e G6 S9 F300 ハ {faction}\n")
    # (EDICT line, concreteness): +1 a thing or act a child pictures, -1 an idea
    CONCRETE = [
        ("犬 [いぬ] /(n) dog/(P)/", 1),
        ("冬休み [ふゆやすみ] /(n) winter vacation/(P)/", 1),
        ("食べる [たべる] /(v1,vt) to eat/(P)/", 1),
        ("象 [ぞう] /(n) elephant/(P)/", 1),
        ("検査 [けんさ] /(n,vs) inspection/examination/(P)/", -1),
        ("理由 [りゆう] /(n) reason/pretext/motive/(P)/", 0),
        ("部 [ぶ] /(n) department/division/(P)/", -1),
        ("支部 [しぶ] /(n) branch/subdivision/(P)/", 0),    # an office, not a twig
        ("一派 [いっぱ] /(n) school/sect/party/(P)/", 0),
    ]

    def entry(self, line):
        return pw.parse_edict_line(line)

    def test_concreteness_of_the_main_sense(self):
        for line, want in self.CONCRETE:
            e = self.entry(line)
            native = pw.on_readings_used(e["word"], e["reading"], self.DETAILS) == 0
            single = len(pw.word_kanji(e["word"], self.GRADES)) == 1
            with self.subTest(word=e["word"]):
                self.assertEqual(pw.concreteness(e, native or single), want)

    def test_easy_to_hard_order(self):
        # easiest first: a concrete word, even a long one, beats a frequent
        # one-kanji bound morpheme
        order = [
            "犬 [いぬ] /(n) dog/(P)/",
            "象 [ぞう] /(n) elephant/(P)/",
            "冬休み [ふゆやすみ] /(n) winter vacation/(P)/",
            "部 [ぶ] /(n) department/division/(P)/",
            "性 [せい] /(n) nature/(P)/",
            "検査 [けんさ] /(n,vs) inspection/examination/(P)/",
        ]
        scores = [pw.difficulty(self.entry(l), self.GRADES, self.DETAILS)
                  for l in order]
        self.assertEqual(scores, sorted(scores), list(zip(order, scores)))

    def test_stroke_count_read_from_kanjidic(self):
        self.assertEqual(self.DETAILS["部"]["strokes"], 11)   # first S field
        self.assertEqual(self.DETAILS["犬"]["strokes"], 4)


class Records(unittest.TestCase):
    def test_keys_follow_the_asking_order(self):
        cases = [(0, "q10"), (9, "q1"), (10, "q20"), (19, "q11"), (290, "q300"),
                 (299, "q291")]
        for index, key in cases:
            self.assertEqual(mq.record_key(index), key)

    def test_file_reads_back_through_the_entry_parser(self):
        chosen = [{"word": "語%d" % i, "reading": "ご", "choices": "ごこかきくけさしすせ",
                   "meaning": "word %d" % i} for i in range(300)]
        text = mq.format_file(chosen)
        table = check_questions.parse_table(text.encode("utf-8"))
        self.assertEqual(len(table), 300)
        self.assertEqual(table["q10"].decode("utf-8"), "語0,ご,ごこかきくけさしすせ,word 0")
        self.assertEqual(table["q291"].decode("utf-8").split(",")[0], "語299")


class Checker(unittest.TestCase):
    """The shipped-file checker must see the faults it is there for."""
    GRADES = {"日": 1, "本": 1, "語": 2}
    GOOD = "日本,にほん,にほんぬねのまみむめ,Japan"

    def faults_for(self, value, grade=1):
        lines = ['q%d = "%s";\n' % (n, self.GOOD if n != 5 else value)
                 for n in range(1, 301)]
        # every other record needs a word of its own
        lines = [l.replace("日本,", "日本%s," % ("日" * (n % 7) + "本" * (n // 7)))
                 if n != 5 else l for n, l in enumerate(lines, 1)]
        faults = []
        check_questions.check_grade(grade, "".join(lines).encode("utf-8"),
                                    self.GRADES, {"日": {"ひ", "にち"}}, {}, faults)
        return [f for f in faults if " q5:" in f]

    def test_faults_of_one_record(self):
        cases = [
            ("日,ひ,ひふへほはびぴぶべぱ,day", []),
            ("日,,ひふへほはびぴぶべぱ,day", ["empty reading"]),
            ("日,ひ,ひふへほ,day", ["only 4 choice"]),
            ("日,ひ,ふへほはびぴぶべばぱひ,day", ["not among the first ten"]),
            ("日,ヒ,ヒふへほはびぴぶべ,day", ["not 1 to 8 hiragana"]),
            ("語,ご,ごこかきくけさしすせ,word", ["not a kanji of grade 1"]),
            ("日,ひ,ひふへほはびぴぶにち,day", ["also spell the reading にち"]),
            ("日,ひ,ひふへほはびぴぶべぱ,%s" % ("x" * 33), ["longer than 32"]),
            ("日,ひ,ひふへほはびぴぶべぱ", ["3 fields"]),
        ]
        for value, want in cases:
            with self.subTest(value=value):
                got = self.faults_for(value)
                if not want:
                    self.assertEqual(got, [])
                for w in want:
                    self.assertTrue(any(w in g for g in got), (w, got))


class TableRows(unittest.TestCase):
    """Each rule of a table row, on a small dictionary."""
    DICTS = qt.Dictionaries(
        {"日": 1, "本": 1, "人": 1, "一": 1, "明": 2, "今": 2, "国": 2, "家": 2, "雪": 2, "駅": 3},
        {"日本": {"にほん", "にっぽん"}, "明日": {"あした", "あす"}, "一つ": {"ひとつ"},
         "人": {"ひと", "と", "にん"}, "今日": {"きょう", "こんにち"}, "国": {"くに"},
         "雪": {"ゆき"}})
    S = "\u3000"

    def faults(self, grade, word, reading, sentence, meaning="meaning"):
        row = qt.Row(2, word, reading, sentence.replace(" ", self.S), meaning)
        return qt.check_row(grade, row, self.DICTS)

    def test_rules_of_one_row(self):
        cases = [
            # (grade, word, reading, sentence, meaning, expected fault or None)
            (1, "日本", "にほん", "日本の はる。", "Japan", None),
            (2, "明日", "あした", "明日は 日よう。", "tomorrow", None),
            (2, "明日", "あす", "明日は はれ。", "tomorrow", None),          # an EDICT reading
            (2, "明日", "みょうにち", "明日 いく。", "tomorrow", "not an EDICT reading"),
            (1, "日曜", "にちよう", "日曜 いく。", "Sunday", "not an EDICT word"),
            (1, "明日", "あした", "明日 いく。", "tomorrow", "of grade 2"),
            (2, "日本", "にほん", "日本の はる。", "Japan", "no kanji of grade 2"),
            (1, "人", "ひと", "人が いる。", "person", "no fair choice set"),
            (1, "一つ", "ひとつ", "りんごを 一つ。", "one", None),
            (1, "一つ", "ひとつ", "りんごを ひとつ。", "one", "does not hold the word"),
            (1, "日本", "にほん", "日本の 人。", "Japan", "grade 1 sentences are kana"),
            (2, "雪", "ゆき", "国に 雪が ふる。", "snow", "other kanji must be of a lower"),
            (2, "雪", "ゆき", "駅に 雪。", "snow", "of grade 3"),
            (2, "雪", "ゆき", "日本に 雪が ふる。", "snow", None),
            (1, "日本", "にほん", "日本の はる", "Japan", "does not end with"),
            (1, "日本", "にほん", "日本の はる、なつ。", "Japan", None),
            (1, "日本", "にほん", "日本の,はる。", "Japan", "ASCII comma"),
            (1, "日本", "にほん", "日本のはる。", "Japan", "no ideographic space"),
            (1, "日本", "にほん", "日本の  はる。", "Japan", "two in a row"),
            (1, "日本", "にほん", "日本の はる 。", "Japan", "space before a mark"),
            (1, "日本", "にほん", "日本の ABC。", "Japan", "ASCII character"),
            (1, "日本", "にほん", "日本の はる。", "Japan, Nippon", "ASCII comma in the meaning"),
            (1, "日本", "にほん", "日本の はる。", "Japan; Nippon", None),
            (1, "日本", "にほん", "日本の はる。", "Japan = Nippon", "cannot carry"),
            (1, "日本", "にほん", "日本の はる。", "the country's name", None),
            (1, "日本", "にほん", "日本の はる。", "Japan'", "starts or ends with '"),
            (1, "日本", "にほん", "日本の " + "は" * 30 + "。", "Japan", "more than 26"),
        ]
        for grade, word, reading, sentence, meaning, want in cases:
            with self.subTest(word=word, sentence=sentence, meaning=meaning):
                got = self.faults(grade, word, reading, sentence, meaning)
                if want is None:
                    self.assertEqual(got, [])
                else:
                    self.assertTrue(any(want in g for g in got), (want, got))

    def test_phrases_need_no_spaces_from_grade_three(self):
        dicts = qt.Dictionaries({"駅": 3, "日": 1}, {"駅": {"えき"}})
        row = qt.Row(2, "駅", "えき", "駅で日をみた。", "station")
        self.assertEqual(qt.check_row(3, row, dicts), [])


class SentenceAndMeaning(unittest.TestCase):
    """The faults a teacher finds by reading: the answer spelled beside the
    word, unfit English, one frame for many words, one word in two spellings."""
    S = "\u3000"

    def test_answer_spelled_next_to_the_word(self):
        cases = [
            ("歌", "うた", "みんなで　歌を　うたおう。", "うた"),
            ("舌", "した", "熱いスープで舌をやけどした。", "した"),
            ("誕生日", "たんじょうび", "たんじょうの誕生日。", "たんじ"),  # first three kana
            ("西", "にし", "夕日が　西の　空に　しずむ。", None),           # に　し: two phrases
            ("市", "し", "市の　しろ。", None),                             # one kana: too short
            ("山", "やま", "山の　むこうの　むこうの　むこうの　やま。", None),  # too far
            ("空", "そら", "空が　あおい。", None),
        ]
        for word, reading, sentence, want in cases:
            with self.subTest(word=word, sentence=sentence):
                self.assertEqual(qt.spelled_answer(word, reading, sentence), want)

    def test_unfit_english_whole_words_only(self):
        cases = [("rape blossoms", ["rape"]), ("canola flowers", []),
                 ("Gunma (prefecture)", []), ("to get fat", ["fat"]),
                 ("the naked eye", ["naked"]), ("grapes", []), ("Killer whale", []),
                 ("blood type", []), ("war; battle", ["war"])]
        for meaning, want in cases:
            with self.subTest(meaning=meaning):
                self.assertEqual(qt.unfit_words(meaning), want)

    def test_row_faults_name_the_kind(self):
        dicts = qt.Dictionaries({"歌": 2, "菜": 4, "花": 1}, {"歌": {"うた"}, "菜の花": {"なのはな"}})
        cases = [(2, qt.Row(2, "歌", "うた", "みんなで\u3000歌を\u3000うたおう。", "song"), "spells the answer"),
                 (4, qt.Row(2, "菜の花", "なのはな", "菜の花がさく。", "rape blossoms"), "unfit"),
                 (4, qt.Row(2, "菜の花", "なのはな", "菜の花がさく。", "canola flowers"), None)]
        for grade, row, want in cases:
            with self.subTest(meaning=row.meaning, sentence=row.sentence):
                got = qt.check_row(grade, row, dicts)
                if want is None:
                    self.assertEqual(got, [])
                else:
                    self.assertTrue(any(want in f for f in got), got)

    def test_a_frame_serves_two_words_at_most(self):
        S = self.S
        tables = {3: [qt.Row(2, "野球", "やきゅう", "公園で野球をする。", "baseball")],
                  5: [qt.Row(3, "逆立ち", "さかだち", "公園で逆立ちをする。", "handstand")],
                  6: [qt.Row(4, "宝探し", "たからさがし", "公園で宝探しをする。", "treasure hunt")],
                  1: [qt.Row(5, "車", "くるま", "公園で" + S + "車を" + S + "する。", "car")]}
        faults = qt.frames_used_too_often(tables)
        # the spaced grade-1 sentence has the same frame and comes first
        self.assertEqual(len(faults), 2, faults)
        self.assertTrue(faults[0].startswith("grade5.tsv:3 逆立ち"), faults)
        self.assertIn("grade1 車, grade3 野球", faults[0])
        self.assertEqual(qt.frames_used_too_often({k: tables[k] for k in (3, 5)}), [])

    def test_one_word_in_two_spellings(self):
        crowd = "(n,adj-no) (1) crowd of people/great number of people"
        fast = "(adj-i) (1) fast/quick/hasty"
        dicts = qt.Dictionaries({"大": 1, "勢": 5, "早": 1, "速": 3}, {},
                                {("大ぜい", "おおぜい"): {crowd}, ("大勢", "おおぜい"): {crowd},
                                 ("早い", "はやい"): {fast}, ("速い", "はやい"): {fast},
                                 ("大勢", "たいせい"): {"(n) general trend"}})
        row = lambda line, w, r: qt.Row(line, w, r, "", w)  # noqa: E731
        faults = qt.same_word_spelled_twice(
            {1: [row(2, "大ぜい", "おおぜい"), row(3, "早い", "はやい")],
             3: [row(4, "速い", "はやい")], 5: [row(5, "大勢", "おおぜい")]}, dicts)
        self.assertEqual(faults, ["grade5.tsv:5 大勢: the same word as grade1.tsv:2 大ぜい "
                                  "in another spelling"])
        # 大勢 read たいせい is another word
        self.assertEqual(qt.same_word_spelled_twice(
            {1: [row(2, "大ぜい", "おおぜい")], 5: [row(5, "大勢", "たいせい")]}, dicts), [])

    def test_gloss_text_leaves_out_the_common_mark(self):
        self.assertEqual(qt.gloss_text("/(n) crowd/many/(P)/"), "(n) crowd/many")
        self.assertEqual(qt.gloss_text("/(n) crowd/many/"), "(n) crowd/many")


class TaggedReadings(unittest.TestCase):
    """How the tagger reads the word in its sentence, and the reviewed list of
    the tagger's mistakes."""
    T = tagger.Token

    def test_reading_of_the_word_from_the_tokens(self):
        T = self.T
        cases = [
            # (tokens, sentence, word, row's reading, the tagger's reading)
            ([T("かぜ", "かぜ", "かぜ"), T("薬", "薬", "やく"), T("を", "を", "を")],
             "かぜ薬を", "薬", "くすり", "やく"),
            ([T("生きもの", "生きもの", "いきもの"), T("係", "係", "がかり")],
             "生きもの係", "係", "かかり", "がかり"),
            ([T("着く", "着く", "つく"), T("。", "。", "。")], "着く。", "着く", "つく", "つく"),
            # okurigana the token holds past the word
            ([T("分から", "分かる", "わから"), T("ない", "ない", "ない")],
             "分からない", "分か", "わか", "わか"),
            # one token past the word into kanji: agrees by its start or its end
            ([T("松の木", "松の木", "まつのき")], "松の木", "松", "まつ", "まつ"),
            ([T("木の根", "木の根", "きのね")], "木の根", "根", "ね", "ね"),
            ([T("金メダル", "金メダル", "きんめだる")], "金メダル", "金", "かね", "きんめだる]"),
            # parts read one by one
            ([T("一", "一", "いち"), T("人", "人", "にん")], "一人で", "一人", "ひとり", "いちにん"),
            ([T("大", "大", "だい"), T("ぜ", "ぜ", None)], "大ぜ", "大ぜ", "おおぜ", "だい?ぜ"),
        ]
        for tokens, sentence, word, reading, want in cases:
            with self.subTest(word=word, sentence=sentence):
                self.assertEqual(tagger.reading_in_sentence(tokens, sentence, word, reading), want)
        self.assertIsNone(tagger.reading_in_sentence([], "ねこ", "犬", "いぬ"))

    def test_output_of_mecab(self):
        out = tagger.parse_output("薬\t名詞,一般,*,*,*,*,薬,クスリ,クスリ\nEOS\n"
                                  "ぽ\t名詞,一般,*,*,*,*,*\nEOS\n")
        self.assertEqual([[(t.surface, t.base, t.reading) for t in l] for l in out],
                         [[("薬", "薬", "くすり")], [("ぽ", "ぽ", None)]])

    def test_rows_read_otherwise_need_a_reviewed_reason(self):
        T = self.T
        rows = {1: [qt.Row(2, "一人", "ひとり", "一人で。", "alone")],
                3: [qt.Row(3, "薬", "くすり", "かぜ薬。", "medicine"),
                    qt.Row(4, "森", "もり", "森。", "forest")]}
        tagged = {(1, "一人"): [T("一", "一", "いち"), T("人", "人", "にん"), T("で", "で", "で")],
                  (3, "薬"): [T("かぜ", "かぜ", "かぜ"), T("薬", "薬", "やく")],
                  (3, "森"): [T("森", "森", "もり")]}
        text = "grade\tword\ttagger\treason\n# comment\n1\t一人\tいちにん\t一人で is ひとり\n"
        exceptions, faults = check_questions.read_exceptions(text)
        self.assertEqual(faults, [])
        got = check_questions.check_tagged_readings(rows, tagged, exceptions)
        self.assertEqual(len(got), 1, got)
        self.assertIn("grade3.tsv:3 薬: the tagger reads やく", got[0])
        # an entry no row needs any more, or one the tagger now reads otherwise
        stale, _ = check_questions.read_exceptions(text + "3\t森\tしん\tstale\n")
        got = check_questions.check_tagged_readings(rows, tagged, stale)
        self.assertTrue(any("森 of grade 3 is read as listed (しん) by no row" in f for f in got), got)
        bad = ["grade\tword\n", "grade\tword\ttagger\treason\n1\t一人\tいちにん\n",
               "grade\tword\ttagger\treason\n1\t一人\tいちにん\t\n",
               "grade\tword\ttagger\treason\nx\t一人\tいちにん\tr\n"]
        for t in bad:
            with self.subTest(text=t):
                self.assertNotEqual(check_questions.read_exceptions(t)[1], [])


class Tables(unittest.TestCase):
    HEADER = "word\treading\tsentence\tmeaning\n"

    def test_reading_a_table(self):
        rows, faults = qt.parse_table(self.HEADER + "日本\tにほん\t日本の\u3000はる。\tJapan\n", "t")
        self.assertEqual(faults, [])
        self.assertEqual([(r.line, r.word, r.reading, r.meaning) for r in rows],
                         [(2, "日本", "にほん", "Japan")])
        bad = [("word\treading\n日本\tにほん\tx。\tJapan\n", "header"),
               (self.HEADER + "日本\tにほん\tJapan\n", "not 4"),
               (self.HEADER + "日本\tにほん\tx。\tJapan\r\n", "carriage return"),
               ("\ufeff" + self.HEADER, "byte-order mark"),
               (self.HEADER + "\n日本\tにほん\tx。\tJapan\n", "empty line"),
               (self.HEADER + "日本 \tにほん\tx。\tJapan\n", "blanks")]
        for text, want in bad:
            with self.subTest(want=want):
                _, faults = qt.parse_table(text, "t")
                self.assertTrue(any(want in f for f in faults), (want, faults))

    def test_duplicates_within_and_across_grades(self):
        dicts = qt.Dictionaries({"入": 1, "口": 1}, {"入口": {"いりぐち"}, "入り口": {"いりぐち"}})
        rows = [qt.Row(2, "入り口", "いりぐち", "x", "entrance"),
                qt.Row(3, "入口", "いりぐち", "y", "way in"),
                qt.Row(4, "入口", "いりぐち", "z", "entrance")]
        faults = qt.check_table(1, rows, dicts)
        self.assertTrue(any("another spelling of 入り口" in f for f in faults), faults)
        self.assertTrue(any(":4 入口: the word is asked already" in f for f in faults), faults)
        self.assertTrue(any(":4 入口: same reading and meaning as line 2" in f for f in faults))
        self.assertTrue(any("300" in f for f in faults))
        across = qt.check_across({1: rows[:1], 2: [qt.Row(9, "入口", "いりぐち", "", "entrance")]})
        self.assertTrue(any("grade2.tsv:9" in f and "grade1.tsv:2" in f for f in across), across)

    def test_coverage_names_the_kanji_no_word_holds(self):
        dicts = qt.Dictionaries({"日": 1, "本": 1, "人": 1, "今": 2}, {})
        self.assertEqual(qt.uncovered(1, ["日本"], dicts), ["人"])

    def test_meaning_in_the_question_file(self):
        self.assertEqual(qt.Row(1, "w", "r", "s", "one; two").file_meaning(), "one / two")


class Ordering(unittest.TestCase):
    def test_short_common_words_first_and_drills_start_short(self):
        freq = mq.WordFrequency({("山", "やま"): 0.0, ("川", "かわ"): 0.1, "火山": 0.5})
        rows = [qt.Row(i, w, r, "", "m") for i, (w, r) in enumerate(
            [("火山", "かざん"), ("川", "かわ"), ("山", "やま"), ("山びこ", "やまびこ")])]
        self.assertEqual([r.word for r in mq.order_rows(rows, freq)],
                         ["山", "川", "火山", "山びこ"])
        self.assertLess(mq.difficulty(rows[2], freq), mq.difficulty(rows[1], freq))
        self.assertEqual(freq.rank("森", "もり"), 1.0)  # not in the dictionary: rarest

    class Parts:
        """A tagger that cuts each word as told."""
        def __init__(self, cuts):
            self.cuts = cuts

        def tag(self, lines):
            return [[tagger.Token(b, b, r) for b, r in self.cuts.get(l, [(l, None)])] for l in lines]

    def test_a_compound_the_dictionary_lacks_is_scored_from_its_parts(self):
        freq = mq.WordFrequency({("誕生", "たんじょう"): 0.1, ("日", "び"): 0.1, "政治": 0.0,
                                 ("年生", "ねんせい"): 0.3, ("二", "に"): 0.1})
        rows = [qt.Row(1, "誕生日", "たんじょうび", "", "birthday"),
                qt.Row(2, "二年生", "にねんせい", "", "second-year pupil"),
                qt.Row(3, "宇宙人", "うちゅうじん", "", "alien")]
        fam = mq.Familiarity.build({6: rows}, freq, self.Parts(
            {"誕生日": [("誕生", "たんじょう"), ("日", "び")], "二年生": [("二", "に"), ("年生", "ねんせい")]}))
        self.assertAlmostEqual(fam.rank("誕生日", "たんじょうび"), 0.1)
        self.assertAlmostEqual(fam.rank("二年生", "にねんせい"), 0.2)
        self.assertEqual(fam.rank("宇宙人", "うちゅうじん"), 1.0)   # the tagger knows no part

    def test_from_grade_four_familiarity_weighs_more_than_length(self):
        # a long everyday word against a short rare one, and an idea against a thing
        freq = mq.WordFrequency({("誕生日", "たんじょうび"): 0.05, ("郡", "ぐん"): 0.6,
                                 ("政治", "せいじ"): 0.0, ("骨", "ほね"): 0.1,
                                 ("宮城", "みやぎ"): 0.0}, frozenset({("宮城", "みやぎ")}))
        fam = mq.Familiarity(freq, {}, {("政治", "せいじ"): -1, ("骨", "ほね"): 1})
        rows = [qt.Row(i, w, r, "", "m") for i, (w, r) in enumerate(
            [("郡", "ぐん"), ("誕生日", "たんじょうび"), ("政治", "せいじ"), ("骨", "ほね"),
             ("宮城", "みやぎ")])]
        cost = {g: {r.word: mq.difficulty(r, fam, g) for r in rows} for g in (2, 5)}
        self.assertLess(cost[2]["郡"], cost[2]["誕生日"])      # grades 1-3: length leads
        self.assertLess(cost[5]["誕生日"], cost[5]["郡"])
        self.assertLess(cost[5]["骨"], cost[5]["政治"])
        self.assertEqual(cost[2]["政治"], 3.0)                # no idea cost before grade 4
        self.assertGreater(cost[5]["宮城"], cost[5]["骨"])    # a name is no everyday word
        self.assertEqual(fam.rank("宮城", "みやぎ"), 0.0)     # the figures use the rank alone

    def test_from_grade_four_a_word_is_ranked_by_its_own_entry_not_as_an_affix(self):
        freq = mq.WordFrequency({("郡", "ぐん"): 0.4, ("目", "め"): 0.3},
                                affixes={("郡", "ぐん"): 0.05, ("目", "め"): 0.01, ("さん", "さん"): 0.0})
        fam = mq.Familiarity(freq, {}, {})
        self.assertEqual(freq.rank("郡", "ぐん"), 0.05)
        self.assertEqual(freq.rank("郡", "ぐん", own_entry=True), 0.4)
        self.assertEqual(freq.rank("さん", "さん", own_entry=True), 0.0)   # an affix only
        self.assertEqual(fam.familiarity(4, "郡", "ぐん"), 0.4)
        self.assertEqual(fam.familiarity(1, "目", "め"), 0.01)           # grades 1-3 as before
        self.assertEqual(freq.parts_rank([("お", "お"), ("さん", "さん")]), 0.5)  # お unknown

    def test_order_figures_count_everyday_words_at_both_ends(self):
        freq = mq.WordFrequency({"w%d" % i: (0.0 if i < 25 or i == 290 else 0.9)
                                 for i in range(300)})
        words = [("w%d" % i, "") for i in range(300)]
        figures = mq.order_figures(words, mq.Familiarity(freq, {}, {}))
        self.assertEqual(figures, (25, 30, 1, 30))
        self.assertEqual(mq.figure_line(4, figures),
                         "grade 4 order: everyday words (frequency rank <= 0.25) in drills 1-3 "
                         "25/30 (83%), in drills 28-30 1/30 (3%)")

    def test_five_fields_read_back_through_the_entry_parser(self):
        records = [{"word": "語%d" % i, "reading": "ご", "choices": "ごこかきくけさしすせ",
                    "sentence": "語%dの\u3000はなし。" % i, "meaning": "word / speech"}
                   for i in range(300)]
        table = check_questions.parse_table(mq.format_file(records).encode("utf-8"))
        self.assertEqual(check_questions.fields(table["q10"]),
                         ["語0".encode(), "ご".encode(), "ごこかきくけさしすせ".encode(),
                          "語0の\u3000はなし。".encode(), b"word / speech"])


class LineLayout(unittest.TestCase):
    """The port of the engine's line breaker, on even widths (one unit a character)."""

    def lines(self, text, width):
        return [text[b:e] for b, e in line_layout.wrap(text, [1.0] * len(text), width)]

    def test_breaks(self):
        S = "\u3000"
        cases = [
            ("あいう", 0, ["あいう"]),
            ("あいうえお", 3, ["あいう", "えお"]),
            ("ねこが" + S + "いる。", 4, ["ねこが", "いる。"]),          # at the space
            ("きょうは" + S + "いい" + S + "てんき。", 6, ["きょうは", "いい" + S + "てんき。"]),
            ("あいう。", 3, ["あいう。"]),                                   # 。 hangs
            ("あいうっ", 3, ["あい", "うっ"]),                             # っ starts no line
            ("えを" + S + "かく。", 20, ["えを" + S + "かく。"]),
        ]
        for text, width, want in cases:
            with self.subTest(text=text, width=width):
                self.assertEqual(self.lines(text, width), want)

    def test_screens(self):
        self.assertEqual(line_layout.note_box(640, 960), (17.0, 240.0, 320.0))
        font, width, visible = line_layout.note_box(1080, 2340)
        self.assertEqual(font, 12.0)
        self.assertAlmostEqual(visible, 221.54, places=2)
        self.assertAlmostEqual(width, visible - 16, places=4)


if __name__ == "__main__":
    unittest.main()
