/*
 * Builds what a grade teaches: its question words in play order, and the kanji that no lower
 * grade's words hold. gradeContent answers from a per-grade cache while dataStringGeneration() is
 * unchanged; otherwise readGradeContent gathers words through wordsOf and splits them with
 * kanjiOf, which steps through the UTF-8 text with decode.
 */
#include "game/progress/GradeKanji.h"

#include <map>
#include <set>

#include "engine/base/Log.h"
#include "game/common/Curriculum.h"
#include "game/content/DataString.h"
#include "game/content/QuestionRecord.h"

namespace yomineko {

namespace {

// A character and its code point; a broken sequence is one byte of code point 0xFFFD.
size_t decode(const std::string& s, size_t i, char32_t& cp) {
    const auto b = static_cast<unsigned char>(s[i]);
    // The lead byte's high bits give the length; a stray continuation byte gives 0. For E6 97 A5
    // the length is 3, and the bits join as 6, 0x197, then 0x65E5.
    size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    // A broken or cut-off sequence still advances one byte, so the loop in kanjiOf always ends.
    if (n == 0 || i + n > s.size()) {
        cp = 0xFFFD;
        return 1;
    }
    cp = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
    for (size_t k = 1; k < n; ++k) {
        const auto c = static_cast<unsigned char>(s[i + k]);
        if ((c & 0xC0) != 0x80) {
            cp = 0xFFFD;
            return 1;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    return n;
}

// Kana, Latin letters and the repeat mark 々 (U+3005) lie outside these ranges and are not counted.
bool isKanji(char32_t cp) {
    return (cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0x3400 && cp <= 0x4DBF) || (cp >= 0xF900 && cp <= 0xFAFF) ||
           (cp >= 0x20000 && cp <= 0x2FA1F);
}

std::vector<GradeWord> wordsOf(int grade) {
    std::vector<GradeWord> words;
    for (int d = 1; d <= curriculum::kDrillsPerGrade; ++d)
        for (int q = 1; q <= curriculum::kQuestionsPerDrill; ++q) {
            const char* record = DataString(content::recordKey(d, q).c_str(), grade, nullptr);
            // Absent records are skipped, so a word's index need not follow from its drill and
            // question numbers.
            if (!record) continue;
            const std::vector<std::string> fields = content::recordFields(record);
            // A record with too few fields reads as empty strings; without a word it is dropped
            // below.
            const auto field = [&](size_t i) { return i < fields.size() ? fields[i] : std::string(); };
            GradeWord w{d, q, field(content::kWordField), field(content::kReadingField)};
            if (!w.word.empty()) words.push_back(std::move(w));
        }
    return words;
}
GradeContent readGradeContent(int grade);
} // namespace

std::vector<std::string> kanjiOf(const std::string& text) {
    std::vector<std::string> out;
    std::set<std::string> seen;
    for (size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        const size_t n = decode(text, i, cp);
        if (isKanji(cp)) {
            std::string k = text.substr(i, n);
            if (seen.insert(k).second) out.push_back(std::move(k));
        }
        i += n;
    }
    return out;
}

GradeContent gradeContent(int grade) {
    // Worked out once from the question files as read (the parents open the picture often).
    struct Known {
        unsigned generation;
        GradeContent content;
    };
    static std::map<int, Known> known;
    auto at = known.find(grade);
    if (at != known.end() && at->second.generation == dataStringGeneration()) return at->second.content;
    // Read before the generation is stored below, so a number that changes during the read does
    // not make the new entry stale at once.
    GradeContent content = readGradeContent(grade);
    // An empty one (no such grade, no file) is read and said again next time.
    if (!content.words.empty()) known[grade] = Known{dataStringGeneration(), content};
    return content;
}

namespace {
GradeContent readGradeContent(int grade) {
    GradeContent content;
    if (!curriculum::isGrade(grade)) {
        eng::log("progress: no grade %d", grade);
        return content;
    }
    // Stays empty for grade 1, where every kanji therefore counts as new.
    std::set<std::string> earlier;
    for (int g = 1; g < grade; ++g)
        for (const GradeWord& w : wordsOf(g))
            for (std::string& k : kanjiOf(w.word)) earlier.insert(std::move(k));

    content.words = wordsOf(grade);
    if (content.words.empty()) eng::log("progress: no questions for grade %d", grade);
    std::vector<std::string> order;
    std::set<std::string> taught;
    for (size_t i = 0; i < content.words.size(); ++i)
        for (std::string& k : kanjiOf(content.words[i].word))
            if (!earlier.count(k) && taught.insert(k).second) order.push_back(std::move(k));
    // The indices point into content.words, so that list must keep its order from here on. A word
    // holding the kanji twice is listed once.
    for (std::string& k : order) {
        GradeKanji entry{k, {}};
        for (size_t i = 0; i < content.words.size(); ++i)
            if (content.words[i].word.find(k) != std::string::npos) entry.words.push_back(static_cast<int>(i));
        content.kanji.push_back(std::move(entry));
    }
    return content;
}
} // namespace

} // namespace yomineko
