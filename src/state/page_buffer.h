#pragma once

#include <array>
#include <string>

#include "files/held_line.h"

namespace kelpin {

inline constexpr int pageSize = 20;

// The page viewer's current page; it lives for the whole run.
struct PageBuffer {
    std::array<HeldLine, pageSize> slots;
    int filledCount = 0;
};

}  // namespace kelpin
