#include "engine/scene/LineBreaker.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

// How good a break before a character is; higher is better.
enum class Break { None, Character, Word, Phrase };

enum class Script { Hiragana, Katakana, Kanji, Latin, Other };

bool isSpace(char32_t c) { return c == U' ' || c == U'\t' || c == 0x3000; }

// Characters that form unbreakable Latin words with their neighbours.
bool isWordChar(char32_t c) {
    return (c > 0x20 && c < 0x7F) || (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7);
}

bool isLatinOrDigit(char32_t c) {
    return (c >= U'0' && c <= U'9') || (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') ||
           (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7) || (c >= 0xFF10 && c <= 0xFF19) ||
           (c >= 0xFF21 && c <= 0xFF3A) || (c >= 0xFF41 && c <= 0xFF5A);
}

// Marks that may stand past the line width rather than push the character before them down.
bool canHang(char32_t c) { return c == 0x3001 || c == 0x3002 || c == 0xFF0C || c == 0xFF0E || c == U',' || c == U'.'; }

// Marks that close a phrase: the next character starts a new one.
bool endsPhrase(char32_t c) {
    switch (c) {
    case 0x3001: case 0x3002: case 0xFF0C: case 0xFF0E: case 0xFF01: case 0xFF1F: case 0xFF09: case 0x300D:
    case 0x300F: case 0x3011:
        return true;
    default: return false;
    }
}

bool opensPhrase(char32_t c) { return c == 0xFF08 || c == 0x300C || c == 0x300E || c == 0x3010; }

Script scriptOf(char32_t c) {
    if (LineBreaker::isHiragana(c)) return Script::Hiragana;
    if (LineBreaker::isKatakana(c)) return Script::Katakana;
    if (LineBreaker::isKanji(c)) return Script::Kanji;
    if (isLatinOrDigit(c)) return Script::Latin;
    return Script::Other;
}

Break breakBefore(const std::u32string& text, size_t i) {
    const char32_t prev = text[i - 1], next = text[i];
    if (isSpace(next)) return Break::None; // the break comes after the spaces
    if (LineBreaker::noLineStart(next) || LineBreaker::noLineEnd(prev)) return Break::None;
    if (isSpace(prev)) return Break::Phrase;
    if (isWordChar(prev) && isWordChar(next)) return Break::None;
    if (endsPhrase(prev)) return Break::Phrase;
    if (LineBreaker::isHiragana(prev) &&
        (LineBreaker::isKanji(next) || LineBreaker::isKatakana(next) || isLatinOrDigit(next) || opensPhrase(next)))
        return Break::Phrase;
    // A change of script ends a word (ジャンプ|しました, Play|ストア), except kanji followed by
    // hiragana, which is a word and its inflection or particle (消|します).
    Script a = scriptOf(prev), b = scriptOf(next);
    if (a != b && a != Script::Other && b != Script::Other && !(a == Script::Kanji && b == Script::Hiragana))
        return Break::Word;
    return Break::Character;
}

struct Paragraph {
    const std::u32string& text;
    std::vector<float> prefix; // prefix[i]: width of text[0, i)

    Paragraph(const std::u32string& t, const std::vector<float>& advances) : text(t), prefix(t.size() + 1, 0.f) {
        for (size_t i = 0; i < t.size(); ++i) {
            float a = i < advances.size() && std::isfinite(advances[i]) ? std::max(0.f, advances[i]) : 0.f;
            prefix[i + 1] = prefix[i] + a;
        }
    }
    size_t skipSpaces(size_t i) const {
        while (i < text.size() && isSpace(text[i])) ++i;
        return i;
    }
    size_t trimEnd(size_t begin, size_t end) const {
        while (end > begin && isSpace(text[end - 1])) --end;
        return end;
    }
    // Width that must fit the line: trailing spaces and one hanging mark do not count.
    float fitWidth(size_t begin, size_t end) const {
        end = trimEnd(begin, end);
        if (end > begin && canHang(text[end - 1])) --end;
        return prefix[end] - prefix[begin];
    }
    float width(size_t begin, size_t end) const { return prefix[trimEnd(begin, end)] - prefix[begin]; }
};

// Picks where the line starting at `begin` ends; also reports the kind of break chosen.
size_t endOfLine(const Paragraph& p, size_t begin, float limit, Break* kind) {
    const size_t n = p.text.size();
    size_t lastAny = 0, lastPhrase = 0, lastWord = 0;
    for (size_t b = begin + 1; b <= n; ++b) {
        if (p.fitWidth(begin, b) > limit) {
            // Once a character that cannot hang is past the limit, nothing further fits.
            if (!isSpace(p.text[b - 1]) && !canHang(p.text[b - 1])) break;
            continue;
        }
        if (b == n) {
            *kind = Break::Phrase;
            return n;
        }
        Break k = breakBefore(p.text, b);
        if (k == Break::None) continue;
        lastAny = b;
        if (k >= Break::Word && p.width(begin, b) >= LineBreaker::kMinPhraseFill * limit)
            (k == Break::Phrase ? lastPhrase : lastWord) = b;
    }
    if (lastPhrase || lastWord) {
        *kind = lastPhrase ? Break::Phrase : Break::Word;
        return lastPhrase ? lastPhrase : lastWord;
    }
    if (lastAny) {
        *kind = breakBefore(p.text, lastAny);
        return lastAny;
    }
    // Nothing fits (a long word, or a chain of marks that may not be split): overflow to the next break.
    *kind = Break::Character;
    for (size_t b = begin + 1; b < n; ++b)
        if (breakBefore(p.text, b) != Break::None) return b;
    return n;
}

} // namespace

bool LineBreaker::isHiragana(char32_t c) { return (c >= 0x3041 && c <= 0x309F); }

bool LineBreaker::isKatakana(char32_t c) {
    return (c >= 0x30A0 && c <= 0x30FF && c != 0x30FB) || (c >= 0x31F0 && c <= 0x31FF) || (c >= 0xFF66 && c <= 0xFF9F);
}

bool LineBreaker::isKanji(char32_t c) {
    return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0x20000 && c <= 0x2FFFF) || c == 0x3005;
}

bool LineBreaker::noLineStart(char32_t c) {
    switch (c) {
    case 0x3001: case 0x3002: case 0xFF01: case 0xFF1F: case 0xFF0C: case 0xFF0E: case 0x300D: case 0x300F:
    case 0x3011: case 0xFF09: case 0x30FC: case 0x309D: case 0x309E: case 0x30FD: case 0x30FE: case 0x3005:
    case 0x3041: case 0x3043: case 0x3045: case 0x3047: case 0x3049: case 0x3063: case 0x3083: case 0x3085:
    case 0x3087: case 0x308E: case 0x30A1: case 0x30A3: case 0x30A5: case 0x30A7: case 0x30A9: case 0x30C3:
    case 0x30E3: case 0x30E5: case 0x30E7: case 0x30EE: case 0x30F5: case 0x30F6: case 0x30FB:
    case U'!': case U'?': case U',': case U'.': case U')': case U']': case U':': case U';':
        return true;
    default: return false;
    }
}

bool LineBreaker::noLineEnd(char32_t c) {
    return c == 0xFF08 || c == 0x300C || c == 0x300E || c == 0x3010 || c == U'(' || c == U'[';
}

std::vector<LineBreaker::Line> LineBreaker::wrap(const std::u32string& text, const std::vector<float>& advances,
                                                 float width) {
    std::vector<Line> lines;
    if (text.empty()) return lines;
    Paragraph p(text, advances);
    const size_t n = text.size();
    if (!(width > 0.f) || !std::isfinite(width)) {
        size_t b = p.skipSpaces(0);
        lines.push_back({b, p.trimEnd(b, n)});
        return lines;
    }

    Break firstKind = Break::Character;
    size_t begin = p.skipSpaces(0);
    do {
        Break kind = Break::Character;
        size_t end = endOfLine(p, begin, width, &kind);
        if (lines.empty()) firstKind = kind;
        lines.push_back({begin, p.trimEnd(begin, end)});
        begin = p.skipSpaces(end);
    } while (begin < n);

    // Two lines: move the break to where the lines are closest in width, among breaks as good
    // as the one taken, so a short tail does not hang under a full line.
    if (lines.size() == 2) {
        const size_t start = lines[0].begin;
        float best = std::max(p.width(start, lines[0].end), p.width(lines[1].begin, n));
        for (size_t b = start + 1; b < n; ++b) {
            Break k = breakBefore(text, b);
            if (k == Break::None || k < firstKind) continue;
            size_t second = p.skipSpaces(b);
            if (second >= n || p.fitWidth(start, b) > width || p.fitWidth(second, n) > width) continue;
            float wider = std::max(p.width(start, b), p.width(second, n));
            if (wider < best) {
                best = wider;
                lines[0].end = p.trimEnd(start, b);
                lines[1].begin = second;
            }
        }
    }
    return lines;
}

} // namespace eng
