#pragma once

#include <functional>
#include <string>

#include "engine/platform/FileExchange.h"

namespace yomineko::qa {

// The QA driver's files in and out: an offered file is written into one folder (the
// driver's --files-dir) and handed to the observer (name, full path, size); pick() is
// recorded and the file comes with the script's `drop` command.
class QaFileExchange : public eng::FileExchange::Backend {
public:
    using Observer = std::function<void(const std::string& what, const std::string& name, const std::string& path,
                                        size_t bytes)>;
    QaFileExchange(std::string folder, Observer observer) : folder_(std::move(folder)), observer_(std::move(observer)) {}
    bool offer(const std::string& name, const std::string& bytes, std::string& where) override;
    bool canPick() const override { return true; }
    void pick() override;

private:
    std::string folder_;
    Observer observer_;
};

} // namespace yomineko::qa
