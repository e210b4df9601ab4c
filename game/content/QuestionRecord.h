#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace yomineko::content {

// The fields of a question record, in order: the word, its reading, the choice characters,
// the sentence, the English meaning (the last two only in some records).
enum RecordField : size_t { kWordField, kReadingField, kChoicesField, kSentenceField, kMeaningField };

// Number n of the record key "q%d" of a question in its grade's file: 10 x drill + 1 - question.
int recordNumber(int drill, int question);
// That key, "q<n>".
std::string recordKey(int drill, int question);

// Fields of a question record, each ending at the next "," or the end; a trailing comma
// starts no further field, two commas in a row give an empty one.
std::vector<std::string> recordFields(const std::string& value);

} // namespace yomineko::content
