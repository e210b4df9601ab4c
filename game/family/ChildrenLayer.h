#pragma once

#include "engine/scene/Layer.h"
#include "game/overlays/ModalLayerDelegate.h"

namespace yomineko {

// The parents' list of children, over the progress picture: each child's colour (a tap
// changes it), name (a tap shows that child's progress and makes it the one who plays),
// rename and, except for the first child, remove (asked through the yes/no dialog; the
// child's store goes only after Yes); add while there are fewer than four. Takes every touch
// below it; the close button or the back key removes it.
class ChildrenLayer : public eng::Layer, public ModalLayerDelegate {
public:
    // grade: the grade the progress picture shows, kept when it is built again.
    static ChildrenLayer* create(int grade);
    // Dialog's Yes: removes the child asked about.
    void result() override;

    void pick(int slot);
    void recolour(int slot);
    void askRename(int slot);
    void askRemove(int slot);
    void askAdd();
    void close();

protected:
    ChildrenLayer() = default;
    bool initWithGrade(int grade);

private:
    void build();
    // The progress picture again, for the child who plays now.
    void reload();
    int grade_ = 1;
    int removing_ = -1;
};

} // namespace yomineko
