// A browser's fonts: the face the web build bundles.
#include "engine/render/bundled/BundledFontLocator.h"

namespace eng {

std::unique_ptr<FontLocator> makePlatformFontLocator() { return std::make_unique<BundledFontLocator>(); }

} // namespace eng
