/*
 * Keeps one unsynchronised flag that stays up until lower(), however often it is raised.
 */
#include "engine/render/RedrawFlag.h"

namespace eng {

namespace {
bool raised = true;
}

void RedrawFlag::raise() { raised = true; }

void RedrawFlag::lower() { raised = false; }

bool RedrawFlag::isRaised() { return raised; }

} // namespace eng
