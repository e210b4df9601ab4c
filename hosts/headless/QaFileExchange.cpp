/*
 * Writes an offered file into one fixed folder under the last part of its name and reports offers
 * and picks to the observer, a failed offer with an empty path.
 */
#include "hosts/headless/QaFileExchange.h"

#include <filesystem>

#include "hosts/common/ProgressFileIo.h"

namespace yomineko::qa {

bool QaFileExchange::offer(const std::string& name, const std::string& bytes, std::string& where) {
    const std::string path = (std::filesystem::path(folder_) / std::filesystem::path(name).filename()).string();
    std::string why;
    const bool ok = host::writeProgressFile(path, bytes, why);
    where = ok ? path : why;
    if (observer_) observer_("offer", name, ok ? path : "", bytes.size());
    return ok;
}

void QaFileExchange::pick() {
    if (observer_) observer_("pick", "", "", 0);
}

} // namespace yomineko::qa
