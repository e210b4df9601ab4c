#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "game/common/Curriculum.h"

namespace yomineko::quiz {

using curriculum::kFishPerQuestion;
using curriculum::kQuestionsPerDrill;
// What nextUncleared gives when no question is left: one past the drill's last.
inline constexpr int kNoQuestionLeft = kQuestionsPerDrill + 1;

// Rows of the choice-order table: row r, position p is the index into the question's
// choice characters of the character carried by fish p. Every row is a permutation of 0-9.
inline constexpr int kChoiceRows = 20;
extern const int kChoiceOrder[kChoiceRows][kFishPerQuestion];

// Table entry; row 0-19, position 0-9 (anything else gives 0).
int choiceIndex(int row, int position);

// The text cut into UTF-8 characters by lead byte: < 0x80 one byte, <= 0xDF two, <= 0xEF
// three, else four (shorter at the end of the text). No validation.
std::vector<std::string> eachChar(const std::string& text);

// Number n of the record key "q%d" of a question: 10 x drill + 1 - question.
int recordNumber(int drill, int question);

// The fields of a question record, in order: the word, its reading, the choice characters,
// the sentence, the English meaning (the last two only in some records).
enum RecordField : size_t { kWordField, kReadingField, kChoicesField, kSentenceField, kMeaningField };

// Fields of a question record, each ending at the next "," or the end; a trailing comma
// starts no further field, two commas in a row give an empty one.
std::vector<std::string> recordFields(const std::string& value);

// Why a question record cannot be played, or "" when it can: it needs a record, a
// non-empty reading, ten choice characters and every reading character among the first ten.
std::string recordProblem(const char* value);

// First question from start up to 10 whose flag(q) is 0, or kNoQuestionLeft. Flags of 1 passed over
// add to clearedCount; other values are passed over without counting.
int nextUncleared(int start, const std::function<int(int)>& flag, int& clearedCount);

// Drill level for the cleared questions at the end of a play: 3 for 10, 2 for 8-9, else 1.
using curriculum::stampFor;

} // namespace yomineko::quiz
