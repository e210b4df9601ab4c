/*
 * Filters log lines by tag and the shape of their text, and passes the rest to the stderr sink.
 * write() asks isHidden() about each line; no state is kept between lines.
 */
#include "hosts/web/ReleaseConsoleLogSink.h"

#include <cctype>
#include <cstring>
#include <string>

namespace yomineko::web {

namespace {

// The quiz's lines of a question: "text:<record>", "text1:<word>" ... "text4:<sentence>".
constexpr const char* kAnswerPrefix = "text";
// The host bridge's tag and its ad hooks' lines: "showAd(on)", "showCenterAd(off)", ...
constexpr const char* kBridgeTag = "host";
constexpr const char* kAdHookPrefix = "show";
constexpr const char* kAdHookCall = "Ad(";

bool startsWith(const std::string& s, const char* prefix) { return s.compare(0, std::strlen(prefix), prefix) == 0; }

} // namespace

bool ReleaseConsoleLogSink::isHidden(const eng::LogLine& line) {
    if (line.tag == eng::Log::appTag() && startsWith(line.text, kAnswerPrefix)) {
        size_t i = std::strlen(kAnswerPrefix);
        while (i < line.text.size() && std::isdigit(static_cast<unsigned char>(line.text[i]))) ++i;
        // "text2:neko" stops at the colon at index 5 and is hidden; "texture" stops at the 'u' and
        // is shown.
        return i < line.text.size() && line.text[i] == ':';
    }
    if (line.tag == kBridgeTag && startsWith(line.text, kAdHookPrefix)) {
        const size_t call = line.text.find(kAdHookCall);
        // In "showAd(on)" the call is at 4 with no space or colon before it: hidden. "show Ad("
        // has a space first, so it stays.
        return call != std::string::npos && line.text.find_first_of(" :", 0) > call;
    }
    return false;
}

void ReleaseConsoleLogSink::write(const eng::LogLine& line) {
    if (!isHidden(line)) eng::StderrLogSink().write(line);
}

} // namespace yomineko::web
