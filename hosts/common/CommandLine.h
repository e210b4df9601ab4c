#pragma once

// Command-line pieces that the desktop game and the QA driver take the same way. Header
// only: each program links CLI11 itself.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>

#include "hosts/common/HostOptions.h"

namespace yomineko::host {

// --frame-size WxH in pixels, checked with parseFrameSize.
inline CLI::Option* addFrameSizeOption(CLI::App& cli, std::string& frameSize, const std::string& description) {
    return cli.add_option("--frame-size", frameSize, description)->check([](const std::string& s) {
        return parseFrameSize(s) ? std::string() : "expected WxH in pixels, e.g. 1080x1920";
    });
}

// --language, one of the languages the game has texts in.
inline CLI::Option* addLanguageOption(CLI::App& cli, std::string& language, const std::string& description) {
    return cli.add_option("--language", language, description)->check(CLI::IsMember({"ja", "en", "zh"}));
}

// After a successful parse: the frame size (checked by addFrameSizeOption) and the resource
// tree into options' frameWidth, frameHeight and resourceDir. False, with one line
// "<program>: no resource tree found[ at <resources>]" on stderr, when there is no tree.
template <class Options>
bool applyFrameAndResources(const char* program, const std::string& frameSize, const std::string& resources,
                            const char* argv0, Options& options) {
    const auto size = parseFrameSize(frameSize);
    options.frameWidth = size->width;
    options.frameHeight = size->height;
    options.resourceDir = findResourceDir(resources, argv0);
    if (!options.resourceDir.empty()) return true;
    std::fprintf(stderr, "%s: no resource tree found%s%s\n", program, resources.empty() ? "" : " at ",
                 resources.c_str());
    return false;
}

} // namespace yomineko::host
