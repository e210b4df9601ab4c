/*
 * Turns the store's variant values into JSON, each under its own type.
 */
#include "hosts/common/StoreDump.h"

#include <variant>

#include "engine/platform/UserStore.h"

namespace yomineko::host {

nlohmann::ordered_json storeJson() {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    // C++17 lambdas cannot portably capture a structured binding, hence k = key.
    for (const auto& [key, value] : eng::UserStore::getInstance().all())
        std::visit([&j, &k = key](const auto& v) { j[k] = v; }, value);
    return j;
}

} // namespace yomineko::host
