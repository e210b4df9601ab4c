#pragma once

#include <string>

#include "engine/platform/FileExchange.h"

namespace yomineko {

// The desktop's files out: into the user's Documents folder (XDG user dirs:
// XDG_DOCUMENTS_DIR of user-dirs.dirs, else ~/Documents), made when missing; a name already
// there gets " (2)", " (3)", ... Files come in by drop on the window (SDL's drop-file),
// delivered by the game loop; there is no picker.
class DocumentsFileExchange : public eng::FileExchange::Backend {
public:
    // folder "" = the user's Documents folder, found at each offer.
    explicit DocumentsFileExchange(std::string folder = {}) : folder_(std::move(folder)) {}
    bool offer(const std::string& name, const std::string& bytes, std::string& where) override;

    // The user's Documents folder from the environment and user-dirs.dirs ("" without HOME).
    static std::string documentsFolder();

private:
    std::string folder_;
};

} // namespace yomineko
