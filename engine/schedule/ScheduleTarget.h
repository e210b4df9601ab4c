#pragma once

#include "engine/base/Ref.h"

namespace eng {

// What the scheduler runs callbacks for: kept alive while a callback of it runs, asked
// whether it is on a running stage (callbacks of one that is not wait, their time standing
// still), and given its per-frame update. Nodes are schedule targets.
class ScheduleTarget : public Ref {
public:
    virtual bool isRunning() const = 0;
    // Per-frame update with dt = the fixed step in seconds, once scheduled.
    virtual void update(float) {}
};

} // namespace eng
