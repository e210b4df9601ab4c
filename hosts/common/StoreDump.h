#pragma once

#include <nlohmann/json.hpp>

namespace yomineko::host {

// Every key of the open progress store and its value, as one JSON object (keys in the
// store's order). Empty when no store is open.
nlohmann::ordered_json storeJson();

} // namespace yomineko::host
