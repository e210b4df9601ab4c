#pragma once

#include <string>

#include "engine/platform/FileExchange.h"

namespace yomineko::web {

// The browser's files in and out. Out: the share sheet where the browser shares files
// (navigator.share, as on an iPad), else a download (a Blob behind a download link). In: a
// file picker (<input type=file>) and a file dropped on the page; either is read in the page
// (at most one byte more than a progress file may have) and handed to FileExchange::deliver.
class WebFileExchange : public eng::FileExchange::Backend {
public:
    // Listens for files dropped on the page from now on. Once, at start-up.
    static void installPageDrop();

    bool offer(const std::string& name, const std::string& bytes, std::string& where) override;
    bool canPick() const override { return true; }
    void pick() override;
};

} // namespace yomineko::web
