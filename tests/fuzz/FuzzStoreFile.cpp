// Progress store files from outside (a failing card, a file copied in by hand, a killed
// session's WAL): any bytes must give a store that takes a write and reads it back (set
// aside and started afresh, or played without saving), or a refusal that leaves the file
// exactly as it was. Never a fault.
//
// Input: 4 bytes little-endian n, then n bytes of the store file, then its WAL (if any).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

#include "engine/base/Log.h"
#include "engine/platform/UserStore.h"

namespace {

class QuietSink : public eng::LogSink {
public:
    void write(const eng::LogLine&) override {}
};

std::string g_dir;

void removeFolder() {
    std::error_code ec;
    if (!g_dir.empty()) std::filesystem::remove_all(g_dir, ec);
}

void setUp() {
    if (!g_dir.empty()) return;
    eng::Log::addSink(std::make_shared<QuietSink>());
    // A memory-backed folder where there is one: closing a store syncs it to disk.
    std::error_code ec;
    std::string tmpl = std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm/yk-fuzz-store-XXXXXX"
                                                                      : "/tmp/yk-fuzz-store-XXXXXX";
    const char* dir = mkdtemp(tmpl.data());
    g_dir = dir ? dir : "/tmp/yk-fuzz-store";
    std::atexit(removeFolder);
}

void writeFile(const std::string& path, const uint8_t* data, size_t size) {
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                   static_cast<std::streamsize>(size));
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    setUp();
    namespace fs = std::filesystem;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(g_dir, ec)) fs::remove_all(entry.path(), ec);

    size_t fileBytes = size;
    if (size >= 4) {
        const size_t n = static_cast<size_t>(data[0]) | static_cast<size_t>(data[1]) << 8 |
                         static_cast<size_t>(data[2]) << 16 | static_cast<size_t>(data[3]) << 24;
        data += 4;
        size -= 4;
        fileBytes = n < size ? n : size;
    }
    const std::string path = g_dir + "/progress.sqlite";
    writeFile(path, data, fileBytes);
    if (size > fileBytes) writeFile(path + "-wal", data + fileBytes, size - fileBytes);
    const std::string before = readFile(path);

    eng::UserStore& store = eng::UserStore::getInstance();
    if (!store.open(g_dir)) {
        if (store.isOpen() || store.getOpenFailure() == eng::UserStore::OpenFailure::None) std::abort();
        if (readFile(path) != before) std::abort(); // a refusal touches nothing
        return 0;
    }
    (void)store.all();
    (void)store.getStringForKey("text");
    store.setIntegerForKey("fuzz", 7);
    {
        eng::UserStore::Transaction t(store);
        store.setIntegerForKey("fuzz.t", 8);
    }
    if (store.getIntegerForKey("fuzz") != 7 || store.getIntegerForKey("fuzz.t") != 8) std::abort();
    const bool saving = store.isSaving();
    store.close();
    if (saving) {
        // What was saved is there at the next launch.
        if (!store.open(g_dir) || !store.isSaving() || store.getIntegerForKey("fuzz") != 7) std::abort();
        store.close();
    }
    return 0;
}
