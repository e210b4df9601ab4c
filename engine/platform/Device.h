#pragma once

#include <string>

namespace eng {

enum class LanguageType { Japanese, Chinese, English, Other };

// The device's language, as the host reports it (desktop: a flag, else LC_ALL / LANG).
class Device {
public:
    // Code like "ja", "zh", "en", "ja_JP.UTF-8"; only the first two letters count.
    static void setLanguageCode(const std::string& code);
    static std::string getLanguageCode();
    static LanguageType getCurrentLanguage();
    // From LC_ALL, LC_MESSAGES, LANG (hosts call it once at start-up when no flag was given).
    static std::string languageFromEnvironment();
};

} // namespace eng
