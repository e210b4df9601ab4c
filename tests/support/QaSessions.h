#pragma once

// A QA session on the built resource tree, for tests that drive the whole game by script.

#include <memory>
#include <string>

#include "hosts/headless/QaSession.h"

namespace yomineko::test {

// 640x960 in Japanese (the session's defaults), its progress store in dataDir ("" = a fresh
// temporary folder, removed with the session). Needs YK_RESOURCE_DIR from the test's build.
inline std::unique_ptr<qa::QaSession> builtTreeSession(const std::string& dataDir = "") {
    qa::QaOptions o;
    o.dataDir = dataDir;
    o.resourceDir = YK_RESOURCE_DIR;
    return std::make_unique<qa::QaSession>(o);
}

} // namespace yomineko::test
