/*
 * Parses a property list into a libplist tree that the object owns from constructor to destructor.
 * The static readers then turn single nodes into text or numbers without needing the object
 * itself.
 */
#include "engine/scene/PropertyList.h"

#include <cstdint>
#include <cstdlib>
#include <limits>

namespace eng {

PropertyList::PropertyList(const char* data, size_t size) {
    // The parser takes a 32-bit length, so without the upper limit a buffer of 4 GiB plus 10 bytes
    // would be read as 10 bytes.
    if (!data || size == 0 || size > std::numeric_limits<uint32_t>::max()) return;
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
