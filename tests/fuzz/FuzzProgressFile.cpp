// Progress files brought in by a parent (mailed, copied, damaged on the way): any bytes must
// be read as a file or refused with a reason and a message; a file that is read holds only
// keys and values in their ranges and writes back to a file that reads the same. Never a
// fault. Each input is also read once more with its checksum made right, so the checks
// behind the checksum (child, keys, values) see the mutations too.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <cinttypes>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "engine/base/Checksum.h"
#include "game/common/ProgressFile.h"
#include "game/common/ProgressValues.h"

namespace {

using yomineko::ProgressFile;

// bytes with the checksum the content has (as the format takes it), or "" when they are no
// JSON object.
std::string resigned(const std::string& bytes) {
    nlohmann::json j = nlohmann::json::parse(bytes, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return {};
    j.erase("checksum");
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08" PRIx32, eng::crc32Of(j.dump()));
    j["checksum"] = {{"crc32", hex}};
    return j.dump();
}

void check(const std::string& bytes) {
    ProgressFile file;
    std::string why;
    const ProgressFile::Refusal r = ProgressFile::read(bytes, yomineko::progressValueProblem, file, why);
    if (r != ProgressFile::Refusal::None) {
        if (why.empty()) std::abort();
        return;
    }
    for (const auto& [key, value] : file.progress)
        if (!yomineko::progressValueProblem(key, value).empty() || yomineko::isDeviceKey(key)) std::abort();
    ProgressFile again;
    if (ProgressFile::read(file.write(), yomineko::progressValueProblem, again, why) != ProgressFile::Refusal::None)
        std::abort();
    if (again.progress != file.progress || again.childName != file.childName || again.childColour != file.childColour)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    check(bytes);
    if (size <= ProgressFile::kMaxBytes) {
        const std::string again = resigned(bytes);
        if (!again.empty()) check(again);
    }
    return 0;
}
