/*
 * Carries out a host's backup requests through Family and ProgressBackup and reduces their answers
 * to a plain Outcome. A host that has not started the game calls attachFamily first, because
 * naming, exporting and replacing all work on the active child.
 */
#include "game/app/ProgressTransfer.h"

#include "game/app/AppDelegate.h"
#include "game/family/Family.h"
#include "game/family/ProgressBackup.h"

namespace yomineko {
namespace {
// Only Imported counts as ok; any other result passes on its message as the reason.
ProgressTransfer::Outcome outcomeOf(const ProgressBackup::Result& r) {
    return {r.outcome == ProgressBackup::Outcome::Imported, r.message, r.childName};
}
} // namespace

void ProgressTransfer::attachFamily() {
    // The children's default names come from the strings files.
    AppDelegate::addSearchPaths();
    Family::attach();
}

std::string ProgressTransfer::currentChild() {
    const Child c = Family::active();
    return c.name.empty() ? Family::defaultName(Family::activeSlot()) : c.name;
}

// On failure fileName and bytes keep whatever the caller had in them, so check ok before using
// either.
ProgressTransfer::Outcome ProgressTransfer::exportActive(std::string& fileName, std::string& bytes) {
    ProgressFile file;
    if (!ProgressBackup::exportActive(file)) return {false, "the progress store cannot be read", {}};
    fileName = file.fileName();
    bytes = file.write();
    return {true, {}, file.childName};
}

ProgressTransfer::Outcome ProgressTransfer::importAsNewChild(const std::string& bytes) {
    return outcomeOf(ProgressBackup::importAsNewChild(bytes));
}

ProgressTransfer::Outcome ProgressTransfer::replaceActive(const std::string& bytes) {
    return outcomeOf(ProgressBackup::replaceActive(bytes));
}

} // namespace yomineko
