#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kelpin {

// Why a name that a list or a disc gives for a file or folder must not be
// used to copy it, or nothing where it may: it could reach outside its area
// or the folder copied to (a '/' or '\', "." or "..", a drive letter), would
// be a device on DOS and Windows, where the copies go next (CON, NUL, PRN,
// AUX, CLOCK$, COM1 to COM9, LPT1 to LPT9, with any extension, in any case),
// or holds a control byte, which a terminal or a shell could act on. An ISO
// version (";1") is taken off before.
std::optional<std::string> refusalOf(std::string_view name);

}  // namespace kelpin
