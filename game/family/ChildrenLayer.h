#pragma once

#include <functional>
#include <string>

#include "engine/scene/Layer.h"

namespace eng {
class Node;
}

namespace yomineko {

// The parents' list of children, over the progress picture: each child's colour (a tap
// gives it the next colour no other child has), name (a tap shows that child's progress and
// makes it the one who plays), rename and, except for the first child, remove (asked on a
// panel of its own naming the child; the child's store goes only after the red button);
// add while there are fewer than four. Every button's touch box is at least kSmallestTouch
// points each way and no two overlap. Takes every touch below it; the close button or the
// back key removes it.
class ChildrenLayer : public eng::Layer {
public:
    // grade: the grade the progress picture shows, kept when it is built again.
    static ChildrenLayer* create(int grade);

    void pick(int slot);
    void recolour(int slot);
    void askRename(int slot);
    void askRemove(int slot);
    // The remove panel's red button: removes the child asked about.
    void confirmRemove();
    void askAdd();
    void close();

protected:
    ChildrenLayer() = default;
    bool initWithGrade(int grade);

private:
    void build();
    // One full-width button under the list (add; room for more of the parents' actions).
    void addWideButton(eng::Node* panel, float y, const std::string& text, bool destructive,
                       std::function<void()> onTap);
    // The progress picture again, for the child who plays now.
    void reload();
    int grade_ = 1;
    int removing_ = -1;
};

} // namespace yomineko
