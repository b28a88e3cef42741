#pragma once

#include <string_view>

namespace kelpin::fuzz {

// Reports a broken property and aborts, so libFuzzer keeps the input. Used
// instead of assert so the checks stay in release builds.
[[noreturn]] void fail(std::string_view what);

inline void check(bool holds, std::string_view what) {
    if (!holds) fail(what);
}

}  // namespace kelpin::fuzz
