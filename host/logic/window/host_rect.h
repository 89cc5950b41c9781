// A rectangle in physical pixels as the host's window logic handles it: signed 32-bit edges,
// right and bottom exclusive, like a Win32 RECT. A plain value; any thread.
#pragma once

#include <cstdint>

namespace quillon::host {

struct HostRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    bool empty() const { return left >= right || top >= bottom; }
    bool contains(std::int32_t x, std::int32_t y) const {
        return left <= x && x < right && top <= y && y < bottom;
    }
    friend bool operator==(const HostRect&, const HostRect&) = default;
};

}  // namespace quillon::host
