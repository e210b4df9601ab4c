#pragma once

#include <functional>
#include <string>
#include <vector>

#include "game/common/Curriculum.h"
#include "game/content/QuestionRecord.h"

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

// The question records' layout lives with the files (content/QuestionRecord.h).
using content::recordFields;
using content::recordNumber;
using content::RecordField;
using content::kWordField;
using content::kReadingField;
using content::kChoicesField;
using content::kSentenceField;
using content::kMeaningField;

// Why a question record cannot be played, or "" when it can: it needs a record, a
// non-empty reading, ten choice characters and every reading character among the first ten.
std::string recordProblem(const char* value);

// First question from start up to 10 whose flag(q) is 0, or kNoQuestionLeft. Flags of 1 passed over
// add to clearedCount; other values are passed over without counting.
int nextUncleared(int start, const std::function<int(int)>& flag, int& clearedCount);

// Drill level for the cleared questions at the end of a play: 3 for 10, 2 for 8-9, else 1.
using curriculum::stampFor;

} // namespace yomineko::quiz
