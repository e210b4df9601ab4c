#pragma once

#include <string>
#include <vector>

namespace yomineko {

// One question of a grade as the question file has it.
struct GradeWord {
    int drill = 0;        // 1-30
    int question = 0;     // 1-10 within the drill
    std::string word;     // field 1
    std::string reading;  // field 2
};

// One kanji the grade teaches and the grade's questions whose word holds it.
struct GradeKanji {
    std::string kanji;        // one UTF-8 character
    std::vector<int> words;   // indices into GradeContent::words, in play order
};

// What a grade teaches, read from its question file through DataString: every question in
// play order (drill 1 question 1 first) and every kanji that first appears in this grade's
// words (the question files of earlier grades do not hold it), in order of first appearance.
struct GradeContent {
    std::vector<GradeWord> words;
    std::vector<GradeKanji> kanji;
};

// Grades 1-6; an unknown grade or a missing file gives an empty content (logged).
GradeContent gradeContent(int grade);

// The kanji (CJK ideographs) of a UTF-8 text, each once, in order.
std::vector<std::string> kanjiOf(const std::string& text);

} // namespace yomineko
