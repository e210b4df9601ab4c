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
import make_questions as mq  # noqa: E402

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
                got = mq.clean_meaning(glosses)
                self.assertEqual(got, want)
                self.assertLessEqual(len(got), 32)
                for bad in ",;=\"":
                    self.assertNotIn(bad, got)


class Entries(unittest.TestCase):
    GRADES = {"上": (1, 35), "手": (1, 60), "今": (2, 49), "日": (1, 1),
              "茶": (2, 1000), "局": (3, 500)}

    def test_tags_of_later_senses_do_not_count(self):
        e = mq.parse_edict_line(
            "上 [うえ] /(n,adj-no) (1) above/up/(n) (2) top/(n-suf) (3) (arch) emperor/(P)/")
        self.assertTrue(e["common"])
        self.assertEqual(e["tags"], {"n", "adj-no"})
        self.assertEqual(e["senses"][0], ["above", "up"])
        self.assertTrue(mq.usable_entry(e, self.GRADES))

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
        usable = [mq.usable_entry(mq.parse_edict_line(l), self.GRADES) for l in lines]
        self.assertEqual(usable, [False, False, False, False, False, False, True])

    def test_word_grade_is_its_highest_kanji(self):
        self.assertEqual(mq.word_grade("今日", self.GRADES), 2)
        self.assertEqual(mq.word_grade("上手", self.GRADES), 1)
        self.assertIsNone(mq.word_grade("おちゃ", self.GRADES))
        self.assertIsNone(mq.word_grade("上々", self.GRADES))

    def test_kanjidic_line(self):
        t = mq.parse_kanjidic("# header\n"
                              "亜 3021 U4e9c B1 G8 S7 F1509 {Asia}\n"
                              "日 467C U65e5 B72 G1 S4 F1 {day} {sun}\n"
                              "茨 3070 U8328 B140 G4 S9 {briar}\n")
        self.assertEqual(t, {"日": (1, 1), "茨": (4, None)})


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


if __name__ == "__main__":
    unittest.main()
