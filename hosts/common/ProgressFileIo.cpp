/*
 * Moves progress files between disk and memory as raw bytes, reporting failure by a false return
 * and a reason in why. Reading is capped, and writing goes through a temporary file, so a failed
 * write leaves an existing file at the path as it was.
 */
#include "hosts/common/ProgressFileIo.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "game/common/ProgressFile.h"

namespace yomineko::host {

namespace fs = std::filesystem;

bool readProgressFile(const std::string& path, std::string& bytes, std::string& why) {
    std::error_code ec;
    if (fs::is_directory(path, ec)) {
        why = path + " is a folder, not a file";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        why = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    // The extra byte lets the caller tell an oversized file from one of exactly kMaxBytes.
    bytes.assign(ProgressFile::kMaxBytes + 1, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(in.gcount()));
    // A file shorter than the buffer sets eof and fail but not bad, so only bad means a read error
    // here.
    if (in.bad()) {
        why = "cannot read " + path;
        return false;
    }
    return true;
}

bool writeProgressFile(const std::string& path, const std::string& bytes, std::string& why) {
    std::error_code ec;
    const fs::path p(path);
    if (p.has_parent_path()) fs::create_directories(p.parent_path(), ec);
    // The inner block closes the stream before the rename.
    const fs::path part = p.string() + ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            why = "cannot write " + path + ": " + std::strerror(errno);
            fs::remove(part, ec);
            return false;
        }
    }
    fs::rename(part, p, ec);
    if (ec) {
        // The message is taken before remove overwrites ec.
        why = "cannot write " + path + ": " + ec.message();
        fs::remove(part, ec);
        return false;
    }
    return true;
}

} // namespace yomineko::host
