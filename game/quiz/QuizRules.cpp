/*
 * Decides whether a question can be played and which question comes next. recordProblem splits a
 * raw record into fields and uses eachChar to cut the reading and the choices into characters it
 * can compare. nextUncleared walks a drill through the caller's flag function, and choiceIndex
 * looks up which choice a fish carries. Nothing is remembered between calls.
 */
#include "game/quiz/QuizRules.h"

#include <algorithm>

namespace yomineko::quiz {

const int kChoiceOrder[kChoiceRows][kFishPerQuestion] = {
    {2, 4, 6, 8, 1, 3, 9, 5, 0, 7}, {3, 6, 0, 7, 2, 9, 5, 1, 8, 4}, {6, 2, 8, 1, 5, 3, 7, 4, 9, 0},
    {8, 1, 4, 0, 5, 2, 7, 9, 3, 6}, {1, 3, 6, 9, 2, 5, 8, 0, 4, 7}, {4, 5, 1, 0, 9, 7, 8, 6, 3, 2},
    {5, 9, 2, 8, 3, 7, 6, 1, 0, 4}, {4, 1, 3, 0, 7, 9, 8, 2, 6, 5}, {7, 4, 8, 1, 5, 3, 2, 0, 9, 6},
    {9, 0, 3, 1, 5, 8, 6, 2, 7, 4}, {6, 1, 7, 3, 9, 2, 0, 4, 5, 8}, {4, 6, 1, 2, 9, 0, 7, 3, 8, 5},
    {0, 9, 4, 1, 8, 2, 5, 6, 3, 7}, {8, 9, 1, 3, 4, 5, 0, 7, 2, 6}, {3, 7, 4, 2, 9, 1, 0, 5, 6, 8},
    {2, 6, 7, 4, 8, 0, 1, 5, 9, 3}, {2, 4, 6, 7, 0, 9, 3, 8, 5, 1}, {5, 4, 0, 6, 2, 8, 1, 3, 9, 7},
    {8, 0, 4, 5, 9, 1, 6, 3, 7, 2}, {1, 5, 6, 7, 9, 0, 8, 3, 2, 4},
};

int choiceIndex(int row, int position) {
    if (row < 0 || row >= kChoiceRows || position < 0 || position >= kFishPerQuestion) return 0;
    return kChoiceOrder[row][position];
}

std::vector<std::string> eachChar(const std::string& text) {
    std::vector<std::string> out;
    size_t pos = 0;
    while (pos < text.size()) {
        const auto lead = static_cast<unsigned char>(text[pos]);
        // A lead byte of 0xE3 gives 3, so a kana stays whole. Each length is at least 1, so the
        // loop ends on malformed text too.
        const size_t len = lead < 0x80 ? 1 : lead <= 0xDF ? 2 : lead <= 0xEF ? 3 : 4;
        out.push_back(text.substr(pos, len));
        pos += len;
    }
    return out;
}

std::string recordProblem(const char* value) {
    if (!value) return "no record";
    const auto fields = recordFields(value);
    if (fields.size() <= kReadingField || fields[kReadingField].empty()) return "empty reading";
    if (fields.size() <= kChoicesField) return "no choice characters";
    const auto choices = eachChar(fields[kChoicesField]);
    if (choices.size() < static_cast<size_t>(kFishPerQuestion)) return "fewer than ten choice characters";
    // The size test above must come first, or this iterator could pass the end. Choices after the
    // tenth are ignored.
    const auto shown = choices.begin() + kFishPerQuestion;
    for (const auto& c : eachChar(fields[kReadingField])) {
        if (std::find(choices.begin(), shown, c) == shown) return "reading character " + c + " not on a fish";
    }
    return {};
}

// Adds to clearedCount without resetting it. With flags 1, 1, 0 from question 1 it returns 3 and
// adds 2.
int nextUncleared(int start, const std::function<int(int)>& flag, int& clearedCount) {
    for (int q = std::max(start, 1); q <= kQuestionsPerDrill; ++q) {
        const int v = flag(q);
        if (v == 0) return q;
        if (v == 1) ++clearedCount;
    }
    return kNoQuestionLeft;
}

} // namespace yomineko::quiz
