#include "engine/scene/PropertyList.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "engine/base/Log.h"

namespace eng {

namespace {

constexpr char kBinaryMagic[] = "bplist00";
constexpr size_t kTrailerSize = 32;

// A big-endian unsigned integer of n (1-8) bytes at p.
uint64_t bigEndian(const unsigned char* p, size_t n) {
    uint64_t v = 0;
    for (size_t i = 0; i < n; ++i) v = (v << 8) | p[i];
    return v;
}

// The binary form: the longest chain of containers from the top object, walked without
// recursion over the object table (each object once: heights are kept). -1 when an offset,
// a count or a reference falls outside the file, or the objects refer back to themselves.
int binaryDepth(const unsigned char* d, size_t size, int limit) {
    if (size < sizeof kBinaryMagic - 1 + kTrailerSize) return -1;
    const unsigned char* t = d + size - kTrailerSize;
    const size_t offsetSize = t[6], refSize = t[7];
    const uint64_t objects = bigEndian(t + 8, 8), top = bigEndian(t + 16, 8), table = bigEndian(t + 24, 8);
    if (offsetSize < 1 || offsetSize > 8 || refSize < 1 || refSize > 8 || objects == 0 || top >= objects) return -1;
    const size_t body = size - kTrailerSize;
    if (table > body || objects > (body - table) / offsetSize) return -1;
    auto offsetOf = [&](uint64_t i) { return bigEndian(d + table + i * offsetSize, offsetSize); };
    // The references an object holds: (first byte, count), or count 0 for a leaf; a
    // dictionary's keys count too (a parser may read whatever they point at).
    auto refsOf = [&](uint64_t i, size_t* first, uint64_t* count, bool* container) -> bool {
        const uint64_t at = offsetOf(i);
        if (at >= body) return false;
        const unsigned kind = d[at] >> 4;
        *count = 0;
        *container = kind == 0xA || kind == 0xC || kind == 0xD;
        if (!*container) return true;
        uint64_t n = d[at] & 0x0F, start = at + 1;
        if (n == 0x0F) {
            // The count follows as an integer object: 0x1k with 2^k bytes.
            if (start >= body || (d[start] >> 4) != 0x1 || (d[start] & 0x0F) > 3) return false;
            const size_t bytes = size_t{1} << (d[start] & 0x0F);
            if (start + 1 + bytes > body) return false;
            n = bigEndian(d + start + 1, bytes);
            start += 1 + bytes;
        }
        if (kind == 0xD) {
            if (n > body) return false;
            n *= 2;
        }
        if (start > body || n > (body - start) / refSize) return false;
        *first = static_cast<size_t>(start);
        *count = n;
        return true;
    };
    enum : char { kNew, kOpen, kDone };
    std::vector<char> state(static_cast<size_t>(objects), kNew);
    std::vector<int> height(static_cast<size_t>(objects), 0);
    struct Frame {
        uint64_t object;
        size_t first;
        uint64_t count, next;
        bool container;
    };
    std::vector<Frame> stack;
    auto enter = [&](uint64_t o) -> bool {
        Frame f{o, 0, 0, 0, false};
        if (!refsOf(o, &f.first, &f.count, &f.container)) return false;
        state[o] = kOpen;
        stack.push_back(f);
        return true;
    };
    if (!enter(top)) return -1;
    while (!stack.empty()) {
        if (static_cast<int>(stack.size()) > limit) return limit + 1;
        Frame& f = stack.back();
        if (f.next == f.count) {
            int h = 0;
            for (uint64_t k = 0; k < f.count; ++k) h = std::max(h, height[bigEndian(d + f.first + k * refSize, refSize)]);
            height[f.object] = h + (f.container ? 1 : 0);
            state[f.object] = kDone;
            stack.pop_back();
            continue;
        }
        const uint64_t child = bigEndian(d + f.first + f.next * refSize, refSize);
        ++f.next;
        if (child >= objects || state[child] == kOpen) return -1;
        if (state[child] == kNew && !enter(child)) return -1;
    }
    return std::min(height[top], limit + 1);
}

// The XML form: <array> and <dict> open a level (unless written empty as <array/>), their
// closing tags end it. Comments and CDATA are skipped; text cannot hold a raw '<'.
int xmlDepth(const char* d, size_t size, int limit) {
    int depth = 0, deepest = 0;
    auto at = [&](size_t i, const char* word) {
        const size_t n = std::strlen(word);
        return i + n <= size && std::memcmp(d + i, word, n) == 0;
    };
    auto skipTo = [&](size_t from, const char* end) {
        for (size_t i = from; i + std::strlen(end) <= size; ++i)
            if (at(i, end)) return i + std::strlen(end);
        return size;
    };
    for (size_t i = 0; i < size; ++i) {
        if (d[i] != '<') continue;
        if (at(i, "<!--")) {
            i = skipTo(i + 4, "-->") - 1;
            continue;
        }
        if (at(i, "<![CDATA[")) {
            i = skipTo(i + 9, "]]>") - 1;
            continue;
        }
        const bool closing = i + 1 < size && d[i + 1] == '/';
        const size_t name = i + (closing ? 2 : 1);
        size_t len = 0;
        if (at(name, "array")) len = 5;
        else if (at(name, "dict")) len = 4;
        if (len == 0) continue;
        const size_t after = name + len;
        if (after < size && d[after] != '>' && d[after] != '/' && d[after] != ' ' && d[after] != '\t' &&
            d[after] != '\n' && d[after] != '\r')
            continue; // another tag that starts so (<arrayish>)
        const size_t end = skipTo(after, ">");
        const bool empty = end >= 2 && d[end - 2] == '/';
        if (closing) {
            depth = std::max(0, depth - 1);
        } else if (!empty) {
            deepest = std::max(deepest, ++depth);
            if (deepest > limit) return limit + 1;
        }
        i = end - 1;
    }
    return deepest;
}

} // namespace

int PropertyList::nestingDepth(const char* data, size_t size, int limit) {
    if (!data) return 0;
    if (size >= sizeof kBinaryMagic - 1 && std::memcmp(data, kBinaryMagic, sizeof kBinaryMagic - 1) == 0)
        return binaryDepth(reinterpret_cast<const unsigned char*>(data), size, limit);
    return xmlDepth(data, size, limit);
}

PropertyList::PropertyList(const char* data, size_t size, const std::string& name) {
    if (!data || size == 0 || size > std::numeric_limits<uint32_t>::max()) return;
    const int depth = nestingDepth(data, size, kMaxNesting);
    if (depth > kMaxNesting) {
        logTagged("engine", "property list %s nests deeper than %d levels; not read", name.c_str(), kMaxNesting);
        return;
    }
    if (depth < 0) {
        logTagged("engine", "property list %s is a binary one whose objects are broken or refer to themselves; not read",
                  name.c_str());
        return;
    }
    plist_from_memory(data, static_cast<uint32_t>(size), &root_);
}

PropertyList::~PropertyList() {
    if (root_) plist_free(root_);
}

bool PropertyList::isDictionary() const { return root_ && plist_get_node_type(root_) == PLIST_DICT; }

std::string PropertyList::stringOf(plist_t node) {
    // By pointer and length: libplist asserts on strings holding a NUL when copying them out.
    if (!node || plist_get_node_type(node) != PLIST_STRING) return {};
    uint64_t length = 0;
    const char* s = plist_get_string_ptr(node, &length);
    return s ? std::string(s, static_cast<size_t>(length)) : std::string();
}

bool PropertyList::numberOf(plist_t node, double* out) {
    if (!node) return false;
    switch (plist_get_node_type(node)) {
    case PLIST_REAL: plist_get_real_val(node, out); return true;
    case PLIST_UINT: {
        // Integers are stored unsigned; negative ones come back through the signed view.
        uint64_t u = 0;
        // A stored -1 arrives as 2^64 - 1, and the signed cast turns it back into -1.0.
        plist_get_uint_val(node, &u);
        *out = static_cast<double>(static_cast<int64_t>(u));
        return true;
    }
    case PLIST_BOOLEAN: {
        uint8_t b = 0;
        plist_get_bool_val(node, &b);
        *out = b;
        return true;
    }
    case PLIST_STRING: {
        std::string text = stringOf(node);
        char* end = nullptr;
        *out = std::strtod(text.c_str(), &end);
        // Leading numeric text is enough: "12px" gives 12. "abc" leaves end at the start, so the
        // result is false and out holds 0.
        return end != text.c_str();
    }
    default: return false;
    }
}

} // namespace eng
