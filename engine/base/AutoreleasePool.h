#pragma once

#include <cstddef>
#include <vector>

namespace eng {

class Ref;

// Objects handed over by Ref::autorelease(); the director drains it once per frame,
// after the frame, releasing one reference of each.
class AutoreleasePool {
public:
    static AutoreleasePool& instance();

    AutoreleasePool(const AutoreleasePool&) = delete;
    AutoreleasePool& operator=(const AutoreleasePool&) = delete;

    void add(Ref* object);
    // Releases every pending object; objects autoreleased while draining wait for the next drain.
    void drain();
    bool contains(const Ref* object) const;
    size_t size() const { return objects_.size(); }

private:
    AutoreleasePool() = default;
    std::vector<Ref*> objects_;
};

} // namespace eng
