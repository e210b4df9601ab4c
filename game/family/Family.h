#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Color.h"

namespace eng {
class UserStore;
}

namespace yomineko {

// One child on this device.
struct Child {
    int id = 1;          // 1 = the first child, whose progress is the store the device had
    std::string name;    // may be empty for the first child while it is alone
    int colour = 0;      // index into kChildColours
};

inline constexpr int kMaxChildren = 4;
// The children's colours: pink, blue, green, orange (the grade buttons' family of colours),
// purple and teal. More than there are children, so each child keeps a colour of its own
// and a change of colour always has one to go to.
inline constexpr int kChildColourCount = 6;
inline constexpr eng::Color3B kChildColours[kChildColourCount] = {
    {242, 140, 170}, {110, 170, 230}, {120, 190, 110}, {245, 165, 70}, {180, 140, 220}, {80, 190, 185}};
inline eng::Color3B childColour(int index) {
    return kChildColours[(index % kChildColourCount + kChildColourCount) % kChildColourCount];
}

// The children who share the device, each with a progress store of their own. The list
// lives in the first child's store (so it travels with it, on every host, and a device with
// one child has nothing new in it); child n's store is the folder "child<id>" beside it.
// Switching closes the open store and opens the other child's. Main thread; every change is
// in the first store before the call returns.
class Family {
public:
    Family() = delete;

    // At start-up, with the first store open: remembers where it is, finishes a removal a
    // kill cut short, puts back (and logs) children a damaged list lost whose stores are in
    // the folder, and opens the store of the child who played last. Harmless when the store
    // is not open (nothing changes).
    static void attach();
    // The children, at least one (the first child).
    static std::vector<Child> children();
    static int activeSlot();  // 0-based index into children()
    static Child active();
    // Opens child slot's store; false (and the current store kept) when it cannot.
    static bool switchTo(int slot);
    // The next child in the list (after the last, the first) whose store opens.
    static bool switchToNext();
    // A new child with that name and colour; false when there are four already. The first
    // child gets the default name when it had none, so the home screen can say whose turn it is.
    static bool add(const std::string& name, int colour);
    static bool rename(int slot, const std::string& name);
    // False (nothing changed) when another child has that colour: colour is the cue of a
    // child who cannot read the names yet.
    static bool recolour(int slot, int colour);
    // The colour after child slot's own, in table order, that no other child has.
    static int nextFreeColour(int slot);
    // Removes child slot (never the first) and then its store (or, when that fails, at the
    // next launch); the first child plays on when it was the one playing.
    static bool remove(int slot);
    // The default name of the child in slot (localised "Child" and its number).
    static std::string defaultName(int slot);
    // The first colour no child has.
    static int freeColour();
    // Folder of child id's store ("" until attach() found the first store).
    static std::string storeFolder(int id);

    // Runs fn on the store of child slot (opened for it when another child plays, and the
    // playing child's opened again after); false when that store did not open.
    static bool withStoreOf(int slot, const std::function<void(eng::UserStore&)>& fn);
    // add() for a child whose store is filled first: fill runs on the new child's empty store
    // and must commit everything in one transaction; only when it returns true is the child
    // put in the list (one more commit), so a stop at any moment leaves no child with half a
    // store. False (nothing in the list changed) when there are four already, the store did
    // not open or fill failed.
    static bool addFilled(const std::string& name, int colour, const std::function<bool(eng::UserStore&)>& fill);
};

} // namespace yomineko
