#include "game/family/Family.h"

#include <algorithm>
#include <filesystem>

#include "engine/base/Log.h"
#include "engine/base/StringFormat.h"
#include "engine/platform/UserStore.h"
#include "game/common/KeyRanges.h"
#include "game/common/SaveKeys.h"
#include "game/content/LocalizedString.h"
#include "game/family/ChildName.h"

namespace yomineko {

namespace {
constexpr const char* kChildFolderFormat = "child%d";
constexpr const char* kChildFolderPrefix = "child";   // kChildFolderFormat without its number
constexpr const char* kStoreFile = "progress.sqlite";

struct State {
    std::string base;            // folder of the first child's store
    std::vector<Child> children; // as the first store has them
    int active = 0;
};
State& state() {
    static auto* s = new State();
    return *s;
}
eng::UserStore& store() { return eng::UserStore::getInstance(); }

// An integer of the list, within its key's range.
int readInt(const eng::UserStore& st, const std::string& key) { return keys::soundValue(key, st.getIntegerForKey(key)); }

std::string folderOf(int id) {
    const State& s = state();
    if (s.base.empty()) return {};
    if (id == 1) return s.base;
    return (std::filesystem::path(s.base) / eng::format(kChildFolderFormat, id)).string();
}

bool isFirstOpen() {
    if (!store().isOpen()) return false;
    std::error_code ec;
    return std::filesystem::equivalent(store().getPath(), std::filesystem::path(state().base) / kStoreFile, ec);
}

// Runs fn with the first child's store open, and opens again the store that was open.
template <class Fn>
bool withFirstStore(Fn fn) {
    State& s = state();
    if (s.base.empty()) return false;
    if (isFirstOpen()) {
        fn(store());
        return true;
    }
    const std::string back = folderOf(s.children[static_cast<size_t>(s.active)].id);
    if (!store().open(s.base)) {
        eng::log("family: the first child's store did not open");
        store().open(back);
        return false;
    }
    fn(store());
    if (!store().open(back)) eng::log("family: the store of %s did not open again", back.c_str());
    return true;
}

// The id a new child gets: past every id handed out and every child listed, and past a
// folder left behind (an earlier child whose store could not be removed), never reused.
int nextFreeId() {
    int nextId = 2;
    withFirstStore([&](eng::UserStore& st) { nextId = std::max(2, readInt(st, keys::kChildNextId)); });
    for (const Child& c : state().children) nextId = std::max(nextId, c.id + 1);
    std::error_code ec;
    while (std::filesystem::exists(folderOf(nextId), ec)) ++nextId;
    return nextId;
}

void writeList(eng::UserStore& st);

// Ids of the child stores in the folder: the folders "child<id>" that hold a store file.
std::vector<int> storesOnDisk() {
    namespace fs = std::filesystem;
    std::vector<int> ids;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(state().base, ec)) {
        const std::string name = e.path().filename().string();
        const std::string prefix = kChildFolderPrefix;
        if (name.size() <= prefix.size() || name.size() > prefix.size() + 7 || name.compare(0, prefix.size(), prefix) != 0 ||
            !std::all_of(name.begin() + static_cast<long>(prefix.size()), name.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
            continue;
        const int id = std::stoi(name.substr(prefix.size()));
        std::error_code isFile;
        if (id >= 2 && fs::is_regular_file(e.path() / kStoreFile, isFile)) ids.push_back(id);
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Finishes the removals a kill or a failed delete left half done: the child is out of the
// list already (in the same commit as its mark), only its files are left.
void finishRemovals(eng::UserStore& st, const std::vector<int>& onDisk) {
    for (int id : onDisk) {
        const std::string mark = eng::format(keys::kRemovingChildFormat, id);
        if (readInt(st, mark) != 1) continue;
        if (!st.removeStoreIn(folderOf(id))) {
            eng::log("family: the store of a removed child (id %d) still cannot be removed", id);
            continue;
        }
        st.setIntegerForKey(mark, 0);
        eng::log("family: the removal of child id %d is finished", id);
    }
}

// A list that lost children (a count out of range, its keys gone, an id no store has) while
// their stores are still in the folder: those children are put back, with the name and
// colour their slot still holds, and the list written again.
void rebuildFromStores(eng::UserStore& st, const std::vector<int>& onDisk, std::vector<Child> leftOut) {
    State& s = state();
    std::vector<int> missing;
    for (int id : onDisk) {
        const bool listed = std::any_of(s.children.begin(), s.children.end(), [id](const Child& c) { return c.id == id; });
        if (!listed && readInt(st, eng::format(keys::kRemovingChildFormat, id)) != 1) missing.push_back(id);
    }
    if (missing.empty()) return;
    int back = 0;
    for (int id : missing) {
        if (static_cast<int>(s.children.size()) >= kMaxChildren) {
            eng::log("family: the store of child id %d stays out of the list: it holds %d children already", id, kMaxChildren);
            continue;
        }
        Child c;
        c.id = id;
        // The slot that still names this id, else the first slot whose id was lost.
        auto slot = std::find_if(leftOut.begin(), leftOut.end(), [id](const Child& o) { return o.id == id; });
        if (slot == leftOut.end())
            slot = std::find_if(leftOut.begin(), leftOut.end(), [&](const Child& o) {
                return std::find(onDisk.begin(), onDisk.end(), o.id) == onDisk.end();
            });
        if (slot != leftOut.end()) {
            c.name = slot->name;
            c.colour = slot->colour;
            leftOut.erase(slot);
        }
        if (c.name.empty()) c.name = Family::defaultName(static_cast<int>(s.children.size()));
        s.children.push_back(c);
        ++back;
    }
    if (back == 0) return;
    if (s.children.size() > 1 && s.children[0].name.empty()) s.children[0].name = Family::defaultName(0);
    eng::log("family: the children's list was damaged; %d children put back from their stores", back);
    eng::UserStore::Transaction t(st);
    st.setIntegerForKey(keys::kChildNextId, std::max(readInt(st, keys::kChildNextId), missing.back() + 1));
    writeList(st);
    t.commit();
}

// The list as the first store holds it; the slots left out (no sound id) come back in
// leftOut when asked for.
void readList(eng::UserStore& st, std::vector<Child>* leftOut = nullptr) {
    State& s = state();
    s.children.clear();
    const int count = std::clamp(readInt(st, keys::kChildCount), 1, kMaxChildren);
    for (int slot = 1; slot <= count; ++slot) {
        Child c;
        c.id = slot == 1 ? 1 : readInt(st, eng::format(keys::kChildIdFormat, slot));
        c.name = cleanName(st.getStringForKey(eng::format(keys::kChildNameFormat, slot)));
        c.colour = std::clamp(readInt(st, eng::format(keys::kChildColourFormat, slot)), 0, kChildColourCount - 1);
        const bool duplicate = std::any_of(s.children.begin(), s.children.end(), [&](const Child& o) { return o.id == c.id; });
        if (slot > 1 && (c.id < 2 || duplicate)) {
            eng::log("family: child %d has no store of its own (id %d), left out", slot, c.id);
            if (leftOut) leftOut->push_back(std::move(c));
            continue;
        }
        s.children.push_back(std::move(c));
    }
    s.active = std::clamp(readInt(st, keys::kChildActive) - 1, 0, static_cast<int>(s.children.size()) - 1);
    // A count that lost slots leaves their keys behind: they may name children to put back.
    for (int slot = count + 1; leftOut && slot <= kMaxChildren; ++slot) {
        Child c;
        c.id = readInt(st, eng::format(keys::kChildIdFormat, slot));
        c.name = cleanName(st.getStringForKey(eng::format(keys::kChildNameFormat, slot)));
        c.colour = std::clamp(readInt(st, eng::format(keys::kChildColourFormat, slot)), 0, kMaxChildren - 1);
        if (c.id >= 2 || !c.name.empty()) leftOut->push_back(std::move(c));
    }
}

// The whole list, written in one commit; a single child leaves nothing behind but zeros.
void writeList(eng::UserStore& st) {
    const State& s = state();
    eng::UserStore::Transaction t(st);
    const int count = static_cast<int>(s.children.size());
    st.setIntegerForKey(keys::kChildCount, count > 1 ? count : 0);
    st.setIntegerForKey(keys::kChildActive, s.active + 1);
    for (int slot = 1; slot <= kMaxChildren; ++slot) {
        const bool used = slot <= count;
        const Child c = used ? s.children[static_cast<size_t>(slot - 1)] : Child{0, "", 0};
        st.setIntegerForKey(eng::format(keys::kChildIdFormat, slot), used ? c.id : 0);
        st.setStringForKey(eng::format(keys::kChildNameFormat, slot), c.name);
        st.setIntegerForKey(eng::format(keys::kChildColourFormat, slot), c.colour);
    }
    t.commit();
}

bool save() {
    return withFirstStore([](eng::UserStore& st) { writeList(st); });
}
} // namespace

void Family::attach() {
    State& s = state();
    s = State();
    s.children.push_back(Child{});
    if (!store().isOpen()) return;
    s.base = std::filesystem::path(store().getPath()).parent_path().string();
    std::vector<Child> leftOut;
    readList(store(), &leftOut);
    finishRemovals(store(), storesOnDisk());
    rebuildFromStores(store(), storesOnDisk(), std::move(leftOut));
    if (s.active != 0) {
        const int want = s.active;
        s.active = 0;
        if (!store().open(folderOf(s.children[static_cast<size_t>(want)].id))) {
            eng::log("family: the store of child %d did not open; the first child plays", want + 1);
            store().open(s.base);
            return;
        }
        s.active = want;
    }
}

std::vector<Child> Family::children() {
    const State& s = state();
    if (s.children.empty()) return {Child{}};
    return s.children;
}

int Family::activeSlot() { return state().active; }

Child Family::active() { return children()[static_cast<size_t>(activeSlot())]; }

bool Family::switchTo(int slot) {
    State& s = state();
    if (s.base.empty() || slot < 0 || slot >= static_cast<int>(s.children.size())) return false;
    if (slot == s.active) return true;
    const int from = s.active;
    if (!store().open(folderOf(s.children[static_cast<size_t>(slot)].id))) {
        eng::log("family: the store of child %d did not open", slot + 1);
        store().open(folderOf(s.children[static_cast<size_t>(from)].id));
        return false;
    }
    s.active = slot;
    save();
    eng::log("family: child %d plays", slot + 1);
    return true;
}

bool Family::switchToNext() {
    // A child whose store does not open is passed over, so the children after it still play.
    const int n = static_cast<int>(state().children.size());
    for (int k = 1; k < n; ++k)
        if (switchTo((state().active + k) % n)) return true;
    return false;
}

bool Family::add(const std::string& name, int colour) {
    State& s = state();
    if (s.base.empty() || static_cast<int>(s.children.size()) >= kMaxChildren) return false;
    const int nextId = nextFreeId();
    if (s.children.size() == 1 && s.children[0].name.empty()) s.children[0].name = defaultName(0);
    Child c;
    c.id = nextId;
    c.name = cleanName(name).empty() ? defaultName(static_cast<int>(s.children.size())) : cleanName(name);
    c.colour = std::clamp(colour, 0, kChildColourCount - 1);
    s.children.push_back(c);
    const bool ok = withFirstStore([&](eng::UserStore& st) {
        st.setIntegerForKey(keys::kChildNextId, nextId + 1);
        writeList(st);
    });
    eng::log("family: child %d added", static_cast<int>(s.children.size()));
    return ok;
}

bool Family::rename(int slot, const std::string& name) {
    State& s = state();
    if (slot < 0 || slot >= static_cast<int>(s.children.size())) return false;
    const std::string clean = cleanName(name);
    if (clean.empty()) return false;
    s.children[static_cast<size_t>(slot)].name = clean;
    return save();
}

bool Family::recolour(int slot, int colour) {
    State& s = state();
    if (slot < 0 || slot >= static_cast<int>(s.children.size())) return false;
    colour = std::clamp(colour, 0, kChildColourCount - 1);
    for (size_t i = 0; i < s.children.size(); ++i)
        if (static_cast<int>(i) != slot && s.children[i].colour == colour) return false;
    s.children[static_cast<size_t>(slot)].colour = colour;
    return save();
}

bool Family::remove(int slot) {
    State& s = state();
    if (s.base.empty() || slot < 1 || slot >= static_cast<int>(s.children.size())) return false;
    if (s.active == slot && !switchTo(0)) return false;
    const Child gone = s.children[static_cast<size_t>(slot)];
    s.children.erase(s.children.begin() + slot);
    if (s.active > slot) --s.active;
    // The list first, with a mark in the same commit: should removing the files fail or be
    // cut short, no child points at a half-removed store and the next launch finishes it.
    const std::string mark = eng::format(keys::kRemovingChildFormat, gone.id);
    const bool listed = withFirstStore([&](eng::UserStore& st) {
        eng::UserStore::Transaction t(st);
        st.setIntegerForKey(mark, 1);
        writeList(st);
        t.commit();
    });
    if (!listed) return false;
    const bool removed = store().removeStoreIn(folderOf(gone.id));
    if (removed) withFirstStore([&](eng::UserStore& st) { st.setIntegerForKey(mark, 0); });
    eng::log("family: child %d removed%s", slot + 1, removed ? "" : " (its store file stays until the next launch)");
    return true;
}

std::string Family::defaultName(int slot) {
    return std::string(LocalizedString("childDefaultName", "Child")) + " " + std::to_string(slot + 1);
}

int Family::nextFreeColour(int slot) {
    const State& s = state();
    if (slot < 0 || slot >= static_cast<int>(s.children.size())) return 0;
    const int own = s.children[static_cast<size_t>(slot)].colour;
    for (int step = 1; step < kChildColourCount; ++step) {
        const int c = (own + step) % kChildColourCount;
        bool taken = false;
        for (size_t i = 0; i < s.children.size(); ++i) taken |= static_cast<int>(i) != slot && s.children[i].colour == c;
        if (!taken) return c;
    }
    return own;
}

int Family::freeColour() {
    const State& s = state();
    for (int c = 0; c < kChildColourCount; ++c)
        if (std::none_of(s.children.begin(), s.children.end(), [c](const Child& k) { return k.colour == c; })) return c;
    return 0;
}

std::string Family::storeFolder(int id) { return folderOf(id); }

bool Family::withStoreOf(int slot, const std::function<void(eng::UserStore&)>& fn) {
    State& s = state();
    if (slot < 0 || slot >= static_cast<int>(s.children.size())) return false;
    if (slot == s.active || s.base.empty()) {
        if (!store().isOpen()) return false;
        fn(store());
        return true;
    }
    const std::string back = folderOf(s.children[static_cast<size_t>(s.active)].id);
    const bool opened = store().open(folderOf(s.children[static_cast<size_t>(slot)].id));
    if (opened) fn(store());
    else eng::log("family: the store of child %d did not open", slot + 1);
    if (!store().open(back)) eng::log("family: the store of %s did not open again", back.c_str());
    return opened;
}

bool Family::addFilled(const std::string& name, int colour, const std::function<bool(eng::UserStore&)>& fill) {
    State& s = state();
    if (s.base.empty() || static_cast<int>(s.children.size()) >= kMaxChildren) return false;
    const int nextId = nextFreeId();
    // The new store is marked as one being removed until the list takes the child, in the
    // same commit as the mark goes: a stop in between leaves a store the next launch removes
    // (as an unfinished removal), never a child with half a store or none. The id is taken
    // with the mark, so no later child gets an id whose mark a stop may have left.
    const std::string mark = eng::format(keys::kRemovingChildFormat, nextId);
    if (!withFirstStore([&](eng::UserStore& st) {
            eng::UserStore::Transaction t(st);
            st.setIntegerForKey(mark, 1);
            st.setIntegerForKey(keys::kChildNextId, nextId + 1);
            t.commit();
        }))
        return false;
    const std::string back = folderOf(s.children[static_cast<size_t>(s.active)].id);
    bool filled = false;
    if (store().open(folderOf(nextId))) filled = fill(store());
    else eng::log("family: a store for a new child did not open");
    if (!store().open(back)) eng::log("family: the store of %s did not open again", back.c_str());
    if (!filled) {
        if (store().removeStoreIn(folderOf(nextId))) withFirstStore([&](eng::UserStore& st) { st.setIntegerForKey(mark, 0); });
        return false;
    }
    const std::vector<Child> before = s.children;
    if (s.children.size() == 1 && s.children[0].name.empty()) s.children[0].name = defaultName(0);
    Child c;
    c.id = nextId;
    c.name = cleanName(name).empty() ? defaultName(static_cast<int>(s.children.size())) : cleanName(name);
    c.colour = std::clamp(colour, 0, kMaxChildren - 1);
    s.children.push_back(c);
    const bool ok = withFirstStore([&](eng::UserStore& st) {
        eng::UserStore::Transaction t(st);
        st.setIntegerForKey(mark, 0);
        writeList(st);
        t.commit();
    });
    if (!ok) {
        s.children = before;
        return false;
    }
    eng::log("family: child %d added with its progress", static_cast<int>(s.children.size()));
    return true;
}

} // namespace yomineko
