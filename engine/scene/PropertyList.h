#pragma once

#include <cstddef>
#include <string>

#include <plist/plist.h>

namespace eng {

// A property list parsed from bytes in memory (XML or binary). Owns the tree: nodes taken
// from root() live as long as this object. The readers take nodes of any kind, or null.
class PropertyList {
public:
    // Arrays and dictionaries nested deeper than this are refused before parsing: the parser
    // recurses once per level, and a file of 200,000 nested arrays overflows the stack.
    static constexpr int kMaxNesting = 64;

    // data may be null; a failed parse, or nesting beyond kMaxNesting (logged once, naming
    // the file by name), leaves root() null.
    PropertyList(const char* data, size_t size, const std::string& name);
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

    // How deep the arrays and dictionaries of a binary or XML property list nest, counted
    // up to limit + 1 (no further); -1 for a binary one whose structure is broken or loops.
    static int nestingDepth(const char* data, size_t size, int limit);

private:
    plist_t root_ = nullptr;
};

} // namespace eng
