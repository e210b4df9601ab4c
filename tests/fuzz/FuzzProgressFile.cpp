// Progress files brought in by a parent (mailed, copied, damaged on the way): any bytes must
// be read as a file or refused with a reason and a message; a file that is read holds only
// keys and values in their ranges and writes back to a file that reads the same. Never a
// fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/common/ProgressFile.h"
#include "game/common/ProgressValues.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using yomineko::ProgressFile;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    ProgressFile file;
    std::string why;
    const ProgressFile::Refusal r = ProgressFile::read(bytes, yomineko::progressValueProblem, file, why);
    if (r != ProgressFile::Refusal::None) {
        if (why.empty()) std::abort();
        return 0;
    }
    for (const auto& [key, value] : file.progress)
        if (!yomineko::progressValueProblem(key, value).empty() || yomineko::isDeviceKey(key)) std::abort();
    ProgressFile again;
    if (ProgressFile::read(file.write(), yomineko::progressValueProblem, again, why) != ProgressFile::Refusal::None)
        std::abort();
    if (again.progress != file.progress || again.childName != file.childName || again.childColour != file.childColour)
        std::abort();
    return 0;
}
