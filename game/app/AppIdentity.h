#pragma once

namespace yomineko {

// Who the game is to the platform: the tag of its log lines and the per-user folder of its
// progress store. Hosts call applyAppIdentity() first thing, before the store is opened; the
// application object applies it again, for hosts that only make the application object.
inline constexpr const char* kOrganisation = "orvik";
inline constexpr const char* kApplicationName = "yomineko";

void applyAppIdentity();

} // namespace yomineko
