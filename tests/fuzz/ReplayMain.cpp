// Runs a fuzz target without libFuzzer: every file of the given folders, then truncated and
// bit-flipped variants of each, so compilers without libFuzzer still exercise the loader.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
    size_t runs = 0;
    for (int a = 1; a < argc; ++a) {
        std::error_code ec;
        // With the error code, a folder that cannot be opened gives an empty range instead of an
        // exception.
        for (const auto& entry : std::filesystem::directory_iterator(argv[a], ec)) {
            if (!entry.is_regular_file()) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            // The extra parentheses keep this from being parsed as a function declaration.
            std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
            ++runs;
            // The step grows with the file, so there are at most 32 cuts: 320 bytes give a step of
            // 11 and 30 cuts, starting with the empty input.
            for (size_t cut = 0; cut < bytes.size(); cut += 1 + bytes.size() / 32) {
                LLVMFuzzerTestOneInput(bytes.data(), cut);
                ++runs;
            }
            // Restarting the seed for each file makes its variants independent of the order in
            // which files are visited.
            uint32_t seed = 12345;
            for (int i = 0; i < 64 && !bytes.empty(); ++i) {
                std::vector<uint8_t> mutated = bytes;
                for (int k = 0; k < 4; ++k) {
                    seed = seed * 1103515245u + 12345u;
                    // Bits 8 and up choose the byte, bits 4 to 6 the bit in it. In a 100-byte file
                    // the first flip hits the top bit of byte 38.
                    mutated[(seed >> 8) % mutated.size()] ^= static_cast<uint8_t>(1u << ((seed >> 4) & 7));
                }
                LLVMFuzzerTestOneInput(mutated.data(), mutated.size());
                ++runs;
            }
        }
    }
    std::printf("replayed %zu inputs\n", runs);
    return runs > 0 ? 0 : 1;
}
