/*
 * Works out which record of a grade's file belongs to a question and cuts that record into its
 * fields.
 */
#include "game/content/QuestionRecord.h"

#include "engine/base/StringFormat.h"
#include "game/common/Curriculum.h"

namespace yomineko::content {

namespace {
constexpr const char* kRecordKeyFormat = "q%d";
}

// Questions count down within a drill: drill 1 runs from 10 for question 1 to 1 for question 10,
// and drill 2 starts at 20.
int recordNumber(int drill, int question) { return curriculum::kQuestionsPerDrill * drill + 1 - question; }

std::string recordKey(int drill, int question) { return eng::format(kRecordKeyFormat, recordNumber(drill, question)); }

std::vector<std::string> recordFields(const std::string& value) {
    std::vector<std::string> fields;
    size_t start = 0;
    // "a,,b," gives "a", "" and "b"; an empty value gives no fields.
    while (start < value.size()) {
        const size_t comma = value.find(',', start);
        if (comma == std::string::npos) {
            fields.push_back(value.substr(start));
            break;
        }
        fields.push_back(value.substr(start, comma - start));
        start = comma + 1;
    }
    return fields;
}

} // namespace yomineko::content
