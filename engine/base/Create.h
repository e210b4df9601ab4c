#pragma once

#include <utility>

namespace eng {

// The factory step every Ref type shares: runs init on a freshly made object (whose one
// reference the caller holds) and hands the object back autoreleased when init returns
// true, or releases (frees) it and returns null. The class names its own constructor and
// init, so both may stay protected:
//     Layer* Layer::create() { return createInitialised(new Layer(), &Layer::init); }
template <class T, class Base, class... Params, class... Args>
T* createInitialised(T* fresh, bool (Base::*init)(Params...), Args&&... args) {
    if ((fresh->*init)(std::forward<Args>(args)...)) {
        fresh->autorelease();
        return fresh;
    }
    fresh->release();
    return nullptr;
}

} // namespace eng
