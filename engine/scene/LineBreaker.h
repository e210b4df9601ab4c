#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace eng {

// Where one paragraph of Japanese or Latin text breaks into lines of a given width.
// Latin words stay whole and break at spaces. Japanese text breaks between characters,
// preferring phrase ends: after a run of hiragana that a kanji, katakana or Latin character
// follows (記録を|消します), after 、。！？ and closing brackets; failing those, where the script
// changes (ジャンプ|しました; not kanji to hiragana). 、。！？）」ー and small kana
// never start a line, （「 never end one; 、。,. may hang past the width instead of being
// pushed down. A two-line result is evened out when the same kind of break allows it.
// Pure: the caller measures the characters, so tests run without fonts.
class LineBreaker {
public:
    // Characters [begin, end) of the paragraph; spaces at either edge of a line are left out.
    struct Line {
        size_t begin = 0;
        size_t end = 0;
        bool operator==(const Line& o) const { return begin == o.begin && end == o.end; }
    };

    // A phrase or word break is taken only when it fills at least this share of the line;
    // otherwise the line is filled up to the last character that fits.
    static constexpr float kMinPhraseFill = 0.35f;

    // `advances[i]` is the width of text[i], in the unit of `width` (points or pixels).
    // `width` <= 0 means no limit (one line). A paragraph holds no '\n'. Empty text: no lines.
    static std::vector<Line> wrap(const std::u32string& text, const std::vector<float>& advances, float width);

    // Character classes the rules use, public for the tests and for callers that measure.
    static bool isHiragana(char32_t c);
    static bool isKatakana(char32_t c);
    static bool isKanji(char32_t c);
    static bool noLineStart(char32_t c);
    static bool noLineEnd(char32_t c);
};

} // namespace eng
