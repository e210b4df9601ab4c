#include "engine/platform/Device.h"

#include <cctype>
#include <cstdlib>

namespace eng {

namespace {
std::string& code() {
    static std::string* c = new std::string();
    return *c;
}

// "ja_JP.UTF-8" -> "ja"; "" when the text starts with no language letters.
std::string languagePart(const std::string& text) {
    std::string out;
    for (char ch : text) {
        if (!std::isalpha(static_cast<unsigned char>(ch))) break;
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    }
    return out;
}
} // namespace

void Device::setLanguageCode(const std::string& c) { code() = c; }

std::string Device::getLanguageCode() { return code(); }

LanguageType Device::getCurrentLanguage() {
    std::string lang = languagePart(code()).substr(0, 2);
    if (lang == "ja") return LanguageType::Japanese;
    if (lang == "zh") return LanguageType::Chinese;
    if (lang == "en") return LanguageType::English;
    return LanguageType::Other;
}

std::string Device::languageFromEnvironment() {
    // The first of these that is set decides, as the C library does for messages.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (!value || !*value) continue;
        std::string lang = languagePart(value);
        // "C" and "POSIX" name no language: English texts.
        if (lang == "c" || lang == "posix" || lang.size() < 2) return "en";
        return lang.substr(0, 2);
    }
    return "en";
}

} // namespace eng
