#pragma once

#include <optional>
#include <string_view>

namespace kelpin {

// The names BBS programs gave their file lists, best first; a folder's list is
// the first of them it holds, names matched without regard to case.
inline constexpr std::string_view bbsListNames[] = {
    "FILES.BBS",   "00-INDEX.TXT", "00_INDEX.TXT", "FILES.LST",    "FILES.TXT",
    "WILDCAT.TXT", "DESCRIPT.ION", "ALLFILES.LST", "ALLFILES.TXT",
};

// Where name stands among bbsListNames (0 the best), or nothing when it
// names no list. An ISO version (";1") is no part of a name.
std::optional<int> listPreference(std::string_view name);

// The name without an ISO version: "FILES.BBS;1" is "FILES.BBS".
std::string_view withoutVersion(std::string_view name);

// Equal without regard to case, ASCII letters folded.
bool sameWithoutCase(std::string_view a, std::string_view b);
// The order of a folder's entries: by name without regard to case, then by
// their bytes, so that the order is total.
bool namedBefore(std::string_view a, std::string_view b);

}  // namespace kelpin
