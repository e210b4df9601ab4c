/*
 * Answers both font requests with the path FileUtils finds for a stored resource name, whatever
 * family is asked for.
 */
#include "engine/render/bundled/BundledFontLocator.h"

#include "engine/platform/FileUtils.h"

namespace eng {

std::string BundledFontLocator::systemFont(const std::string&) {
    return FileUtils::getInstance().fullPathForFilename(systemFace_);
}

std::string BundledFontLocator::fallbackFont() { return FileUtils::getInstance().fullPathForFilename(fallbackFace_); }

} // namespace eng
