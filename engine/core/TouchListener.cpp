/*
 * Creates listeners already autoreleased, so whoever keeps one must retain it.
 */
#include "engine/core/TouchListener.h"

namespace eng {

TouchListener* TouchListener::create() { return static_cast<TouchListener*>((new TouchListener())->autorelease()); }

} // namespace eng
