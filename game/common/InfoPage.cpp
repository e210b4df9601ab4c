/*
 * Keeps one base address for the whole process, starting from the built-in one, which a build can
 * set by defining the macro itself.
 */
#include "game/common/InfoPage.h"

#ifndef YK_INFO_BASE_URL
#define YK_INFO_BASE_URL "https://apps.orvik.example"
#endif

namespace yomineko {
namespace {
std::string& current() {
    static std::string url = YK_INFO_BASE_URL;
    return url;
}
} // namespace

const std::string& InfoPage::baseUrl() { return current(); }

void InfoPage::setBaseUrl(const std::string& url) { current() = url.empty() ? std::string(YK_INFO_BASE_URL) : url; }

} // namespace yomineko
