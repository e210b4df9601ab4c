#pragma once

#include <string>

namespace yomineko::bench {

// A full family's progress, made by the game's own saving code in a fresh folder, removed
// with the object: four children, and in each child's store every drill of grades 1 to 6
// played, each of its 1,800 words missed once (so in a box) and answered again in reviews
// up to five times, the drill's stamp saved, and a day count for each of the 365 days the
// play took. The first child is the one playing; its store is open when the folder is ready
// only if keepOpen.
class FamilyStore {
public:
    // Today's day number for the records (the QA driver's default day).
    static constexpr int kToday = 20185;

    explicit FamilyStore(bool keepOpen);
    ~FamilyStore();
    FamilyStore(const FamilyStore&) = delete;
    FamilyStore& operator=(const FamilyStore&) = delete;

    // The family's folder (the first child's store and the other children's folders).
    const std::string& folder() const { return folder_; }
    // The first child's store file.
    std::string firstStoreFile() const;
    // Copies the whole family into the empty or absent folder `to`.
    void copyTo(const std::string& to) const;
    // Puts the first child's store back as it was made (closes and reopens the store).
    void restoreFirstStore() const;

private:
    std::string folder_;
    std::string pristine_; // the first child's store as made
};

} // namespace yomineko::bench
