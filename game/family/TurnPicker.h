#pragma once

#include "engine/scene/Layer.h"

namespace yomineko {

// Over the home screen, from the badge saying whose turn it is: one big button a child, in
// the child's colour with the name (a child who cannot read the names knows the colour), and
// close. Choosing another child lets that child play (the home screen again with its stamps);
// choosing the one playing, close or the back key only removes the picker. Takes every touch
// below it.
class TurnPicker : public eng::Layer {
public:
    static TurnPicker* create();
    void choose(int slot);
    void close();

protected:
    TurnPicker() = default;
    bool init() override;
};

} // namespace yomineko
