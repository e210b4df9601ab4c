/*
 * Keeps the window's position and size between runs as a small JSON object. load() takes the file
 * only when all four numbers are there and in range, and otherwise returns nothing; save() writes
 * a neighbouring .tmp file first, so a failed write leaves the earlier file as it was.
 */
#include "hosts/desktop/WindowPlacement.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "engine/base/Log.h"

namespace yomineko {
namespace {

constexpr const char* kTag = "desktop";
constexpr int kMinSize = 64, kMaxSize = 16384;
constexpr int kMaxPlace = 32768;

// A missing key, a string or a fraction all count as absent: 640 is taken, 640.0 is not. The range
// is tested on a long long, so 5000000000 is refused rather than cut down to an int.
std::optional<int> wholeIn(const nlohmann::json& doc, const char* key, int lo, int hi) {
    auto it = doc.find(key);
    if (it == doc.end() || !it->is_number_integer()) return std::nullopt;
    const auto v = it->get<long long>();
    if (v < lo || v > hi) return std::nullopt;
    return static_cast<int>(v);
}

} // namespace

std::optional<WindowPlacement> WindowPlacement::load(const std::string& path) {
    std::ifstream in(path);
    if (!in) return std::nullopt;
    // With exceptions turned off, a syntax error gives a discarded value, which is no object and
    // so ends in the branch below.
    const nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    if (!doc.is_object()) {
        eng::logTagged(kTag, "window place in %s unreadable; using the default", path.c_str());
        return std::nullopt;
    }
    auto x = wholeIn(doc, "x", -kMaxPlace, kMaxPlace), y = wholeIn(doc, "y", -kMaxPlace, kMaxPlace);
    auto w = wholeIn(doc, "width", kMinSize, kMaxSize), h = wholeIn(doc, "height", kMinSize, kMaxSize);
    if (!x || !y || !w || !h) {
        eng::logTagged(kTag, "window place in %s out of range; using the default", path.c_str());
        return std::nullopt;
    }
    return WindowPlacement{*x, *y, *w, *h};
}

bool WindowPlacement::save(const std::string& path) const {
    const nlohmann::json doc = {{"x", x}, {"y", y}, {"width", width}, {"height", height}};
    const std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::trunc);
        out << doc.dump() << '\n';
        // Closed before the test, so that an error while flushing the buffer shows before the
        // rename.
        out.close();
        if (!out) {
            eng::logTagged(kTag, "cannot write the window place to %s", tmp.c_str());
            std::remove(tmp.c_str());
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        eng::logTagged(kTag, "cannot write the window place to %s: %s", path.c_str(), ec.message().c_str());
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

} // namespace yomineko
