/*
 * Carries a child's progress out of its store into a ProgressFile, and from a file's bytes back
 * into a store. Both ways in start with check(), which writes nothing, and end in writeAll(),
 * which fills either a new child's store through Family::addFilled or the store now open. A failed
 * import is logged and returned through refused(); a failed export just returns false. Wherever a
 * child has no name, its default name stands in, as it is the one shown.
 */
#include "game/family/ProgressBackup.h"

#include <algorithm>
#include <map>
#include <type_traits>
#include <variant>

#include "engine/base/Log.h"
#include "engine/platform/Calendar.h"
#include "engine/platform/UserStore.h"
#include "game/common/HostBridge.h"
#include "game/common/ProgressValues.h"
#include "game/family/ChildName.h"
#include "game/family/Family.h"

namespace yomineko {
namespace {

eng::UserStore& store() { return eng::UserStore::getInstance(); }

// refusal tells what is wrong with the file itself; it is None when the file was fine but there
// was no room or the store did not save.
ProgressBackup::Result refused(ProgressBackup::Outcome outcome, ProgressFile::Refusal refusal, std::string message,
                               std::string child = {}) {
    eng::log("backup: refused: %s", message.c_str());
    return {outcome, refusal, std::move(message), std::move(child)};
}

// An empty value of the same type as v: 7 gives 0, true gives false, a text gives "". Keeping the
// type makes put() choose the same setter as for the old value.
eng::UserStore::Value zeroOf(const eng::UserStore::Value& v) {
    return std::visit([](const auto& x) -> eng::UserStore::Value { return std::decay_t<decltype(x)>{}; }, v);
}

void put(eng::UserStore& st, const std::string& key, const eng::UserStore::Value& v) {
    std::visit(
        [&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            // Whatever is not one of the three types named here goes to the bool setter, so a type
            // added to Value needs a branch of its own.
            if constexpr (std::is_same_v<T, int32_t>) st.setIntegerForKey(key, x);
            else if constexpr (std::is_same_v<T, float>) st.setFloatForKey(key, x);
            else if constexpr (std::is_same_v<T, std::string>) st.setStringForKey(key, x);
            else st.setBoolForKey(key, x);
        },
        v);
}

// Writes every key of file into st in one commit; keys st has that the file lacks go back to
// 0 first. True when the commit reached the file.
bool writeAll(eng::UserStore& st, const ProgressFile& file) {
    // Asked before, so that nothing is tried on a store that is not saving, and again after the
    // commit, to learn whether that one failed.
    if (!st.isSaving()) return false;
    std::map<std::string, bool> inFile;
    for (const auto& change : file.progress) inFile[change.first] = true;
    eng::UserStore::Transaction t(st);
    // The store ends up as the file has it, not as a mixture: with a = 5 and b = 3 stored and only
    // a = 9 in the file, b becomes 0 and a becomes 9. Device keys the file lacks keep their
    // values.
    for (const auto& [key, value] : st.all())
        if (!isDeviceKey(key) && !inFile.count(key)) put(st, key, zeroOf(value));
    for (const auto& [key, value] : file.progress) put(st, key, value);
    t.commit();
    return st.isSaving();
}

} // namespace

bool ProgressBackup::exportChild(int slot, ProgressFile& out) {
    const std::vector<Child> children = Family::children();
    if (slot < 0 || slot >= static_cast<int>(children.size())) return false;
    // Built aside and moved to out at the very end, so out is unchanged when the export fails.
    ProgressFile f;
    HostBridge::get().getAppVersion(f.gameVersion);
    f.childName = children[static_cast<size_t>(slot)].name.empty() ? Family::defaultName(slot)
                                                                      : children[static_cast<size_t>(slot)].name;
    f.childColour = children[static_cast<size_t>(slot)].colour;
    f.madeOnDay = eng::Calendar::today();
    int leftOut = 0;
    const bool read = Family::withStoreOf(slot, [&](eng::UserStore& st) {
        // all() is one SELECT: one read transaction, so the file is one moment of the store.
        for (auto& change : st.all()) {
            if (isDeviceKey(change.first)) continue;
            // A value no game writes (a damaged store) would make the file one no game takes.
            if (!progressValueProblem(change.first, change.second).empty()) {
                ++leftOut;
                continue;
            }
            f.progress.push_back(std::move(change));
        }
    });
    if (leftOut > 0) eng::log("backup: %d stored values out of their ranges left out of the file", leftOut);
    // False when the child's store did not open; the function above has then collected nothing to
    // give out.
    if (!read) return false;
    out = std::move(f);
    return true;
}

bool ProgressBackup::exportActive(ProgressFile& out) { return exportChild(Family::activeSlot(), out); }

ProgressBackup::Result ProgressBackup::check(const std::string& bytes, ProgressFile& out) {
    std::string why;
    const ProgressFile::Refusal r = ProgressFile::read(bytes, progressValueProblem, out, why);
    if (r != ProgressFile::Refusal::None) return refused(Outcome::Refused, r, why);
    // A name that cleaning would change is refused, not quietly altered.
    if (cleanName(out.childName) != out.childName)
        return refused(Outcome::Refused, ProgressFile::Refusal::BadChild, "the child's name is not one the game can show");
    // Imported here means only that the file may be brought in; the callers go on from it and make
    // a Result of their own.
    return {Outcome::Imported, ProgressFile::Refusal::None, {}, out.childName};
}

ProgressBackup::Result ProgressBackup::importAsNewChild(const std::string& bytes) {
    ProgressFile file;
    Result r = check(bytes, file);
    if (r.outcome != Outcome::Imported) return r;
    // addFilled would refuse a fifth child as well, but with a bare false that would be reported
    // below as a failure to save.
    if (static_cast<int>(Family::children().size()) >= kMaxChildren)
        return refused(Outcome::NoRoom, ProgressFile::Refusal::None,
                       "there are four children already: remove one before bringing in " + file.childName,
                       file.childName);
    const std::string name = freeName(file.childName);
    // The file's colour, unless a child here wears it: each child keeps a colour of their own.
    const std::vector<Child> children = Family::children();
    const bool colourTaken = std::any_of(children.begin(), children.end(), [&](const Child& c) { return c.colour == file.childColour; });
    // At most three children are here at this point and there are six colours, so a free one
    // exists.
    const int colour = colourTaken ? Family::freeColour() : file.childColour;
    if (!Family::addFilled(name, colour, [&](eng::UserStore& st) { return writeAll(st, file); }))
        return refused(Outcome::StoreFailed, ProgressFile::Refusal::None,
                       "the progress could not be saved on this device", file.childName);
    eng::log("backup: %s brought in as a new child (%zu keys)", name.c_str(), file.progress.size());
    // The name given here, which may differ from the one in the file.
    return {Outcome::Imported, ProgressFile::Refusal::None, {}, name};
}

// Takes only the progress from the file: its name and colour are not applied, and the result
// carries the name the child already has on this device.
ProgressBackup::Result ProgressBackup::replaceActive(const std::string& bytes) {
    ProgressFile file;
    Result r = check(bytes, file);
    if (r.outcome != Outcome::Imported) return r;
    const Child now = Family::active();
    const std::string nowName = now.name.empty() ? Family::defaultName(Family::activeSlot()) : now.name;
    if (!writeAll(store(), file))
        return refused(Outcome::StoreFailed, ProgressFile::Refusal::None,
                       "the progress could not be saved on this device", file.childName);
    eng::log("backup: the progress of %s replaced by %s's file (%zu keys)", nowName.c_str(), file.childName.c_str(),
             file.progress.size());
    return {Outcome::Imported, ProgressFile::Refusal::None, {}, nowName};
}

// Compares with the names as shown, so a first child without a name still keeps its default name
// from being given twice. When "Mia" is taken the next tries are "Mia 2" and "Mia 3".
std::string ProgressBackup::freeName(const std::string& name) {
    const std::vector<Child> children = Family::children();
    auto taken = [&](const std::string& candidate) {
        for (size_t i = 0; i < children.size(); ++i) {
            const std::string shown = children[i].name.empty() ? Family::defaultName(static_cast<int>(i)) : children[i].name;
            if (shown == candidate) return true;
        }
        return false;
    };
    const std::string base = cleanName(name);
    if (!taken(base)) return base;
    // Ends soon: each n gives a different name, and the few children can hold only so many of
    // them.
    for (int n = 2;; ++n) {
        const std::string suffix = " " + std::to_string(n);
        // Starts from the whole name for each number and drops characters from its end until name
        // and number fit together: "Alexandria" has ten, so it becomes "Alexandr 2".
        std::string cut = base;
        // Room for the number within the ten characters a name may have.
        while (!cut.empty() && cleanName(cut + suffix) != cut + suffix) cut = eraseLastChar(cut);
        const std::string candidate = cut + suffix;
        if (!taken(candidate)) return candidate;
    }
}

} // namespace yomineko
