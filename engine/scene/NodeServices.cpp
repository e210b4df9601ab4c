/*
 * Holds one process-wide, unowned pointer to the installed services, with a default design size
 * while it is null.
 */
#include "engine/scene/NodeServices.h"

namespace eng {

namespace {
NodeServices* installed = nullptr;
}

NodeServices* NodeServices::current() { return installed; }

void NodeServices::install(NodeServices* services) { installed = services; }

Size NodeServices::currentDesignSize() { return installed ? installed->getDesignSize() : kDefaultDesignSize; }

} // namespace eng
