// Opening and reading the clipboard with the retries another program's brief hold on it needs
// (10 tries, 25 ms apart). Platform thread; blocks at most 250 ms per open.
#pragma once

#include "host/logic/selection/selection_system_api.h"

#include <chrono>
#include <optional>
#include <string>

namespace quillon::host {

class ClipboardAccess {
public:
    static constexpr int kOpenAttempts = 10;
    static constexpr std::chrono::milliseconds kOpenRetryDelay{25};

    explicit ClipboardAccess(const SelectionSystemApi& api) : _api(api) {}

    bool open() const;
    // Opens, reads the text, closes; nullopt when it could not be opened or holds no text.
    std::optional<std::u16string> readText() const;

private:
    const SelectionSystemApi& _api;
};

}  // namespace quillon::host
