#pragma once

#include <cstddef>
#include <string>

#include <plist/plist.h>

namespace eng {

// A property list parsed from bytes in memory (XML or binary). Owns the tree: nodes taken
// from root() live as long as this object. The readers take nodes of any kind, or null.
class PropertyList {
public:
    // data may be null; a failed parse leaves root() null.
    PropertyList(const char* data, size_t size);
    ~PropertyList();
    PropertyList(const PropertyList&) = delete;
    PropertyList& operator=(const PropertyList&) = delete;

    plist_t root() const { return root_; }
    bool isDictionary() const;

    // The node's text; empty unless it is a string.
    static std::string stringOf(plist_t node);
    // Real, integer, boolean or numeric text; false for anything else. NaN and endless
    // values pass: each loader decides what it does with them.
    static bool numberOf(plist_t node, double* out);

private:
    plist_t root_ = nullptr;
};

} // namespace eng
