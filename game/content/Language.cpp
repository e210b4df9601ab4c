/*
 * Turns the strings table's language value into something file names can be built from. The two
 * picture functions apply the same tests in the same order, empty first and then plain name, and
 * differ in logging and in what an empty value gives.
 */
#include "game/content/Language.h"

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "game/content/LocalizedString.h"

namespace yomineko {

namespace {
constexpr const char* kLanguageKey = "language";
constexpr const char* kPictureFallback = "en";
constexpr const char* kJapaneseMark = "ja";

// It becomes part of a file name: a folder or a way up out of the resource tree is refused.
bool isPlainName(const std::string& name) {
    return name.find('/') == std::string::npos && eng::FileUtils::isNameInsideTree(name);
}
} // namespace

std::string languageValue() {
    const char* language = LocalizedString(kLanguageKey, nullptr);
    // The null fallback marks a missing key; a std::string must not be built from null.
    return language ? language : "";
}

std::string languageForPictures(const char* who) {
    std::string language = languageValue();
    if (language.empty()) {
        eng::log("%s: no language value, using %s", who, kPictureFallback);
        return kPictureFallback;
    }
    if (!isPlainName(language)) {
        eng::log("%s: language value %s is not a plain name, using %s", who, language.c_str(), kPictureFallback);
        return kPictureFallback;
    }
    return language;
}

std::string languageForPicturesQuietly() {
    const std::string language = languageValue();
    if (language.empty()) return {};
    return isPlainName(language) ? language : kPictureFallback;
}

bool isJapanese(const std::string& language) { return language.find(kJapaneseMark) != std::string::npos; }

// Starting the backward search at 0 allows a match only at the front: "zh-Hans" passes, "xzh" does
// not.
bool isChinese(const std::string& language) { return language.rfind("zh", 0) == 0; }

} // namespace yomineko
