#pragma once

#include <list>
#include <string>

namespace yomineko {

// Value of key in the question file "question<level>.txt" (levels 1-10), or fallback.
// The file is read once per level on first use; returned text lives until the process ends.
const char* DataString(const char* key, int level, const char* fallback);

// Entry-file helpers (shared with the strings reader).
std::list<std::string> splitData(std::string text, std::string separator);
std::string trimData(const std::string& text, const char* characters);

// Empties the loaded table(s) so a test can load again; values returned earlier die with them.
void resetDataStringTables();
// Changes whenever a table is read or emptied: what was worked out from the tables under one
// generation stays right while it lasts.
unsigned dataStringGeneration();

} // namespace yomineko
