/*
 * Holds one locator for the process, built by the first get() that finds none; install() destroys
 * the previous one, ending references to it.
 */
#include "engine/render/FontLocator.h"

namespace eng {

namespace {
std::unique_ptr<FontLocator>& current() {
    static auto* locator = new std::unique_ptr<FontLocator>();
    return *locator;
}
} // namespace

FontLocator& FontLocator::get() {
    if (!current()) current() = makePlatformFontLocator();
    return *current();
}

void FontLocator::install(std::unique_ptr<FontLocator> locator) { current() = std::move(locator); }

} // namespace eng
