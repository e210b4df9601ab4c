#pragma once

#include <string>

namespace yomineko {

// Base address of the maker's information page (no trailing "/app.html..."). Built in from
// the YK_INFO_BASE_URL setting; a host may override it once at start-up (desktop and QA
// driver: --info-base-url or YOMINEKO_INFO_BASE_URL).
class InfoPage {
public:
    InfoPage() = delete;
    static const std::string& baseUrl();
    // "" puts back the built-in address.
    static void setBaseUrl(const std::string& url);
};

} // namespace yomineko
