#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kelpin::bench {

// A made-up disc of BBS file areas as a folder tree: `areas` area folders in
// groups of 30 (SET01/AREA001 ...), each with a FILES.BBS of `filesPerArea`
// file lines and those files (a few hundred bytes each); every fifth area
// also describes its files in 00-INDEX.TXT, every tenth in DESCRIPT.ION too.
// The same arguments make the same bytes.
struct GeneratedDisc {
    // Every list file, from the disc's root ("SET01/AREA001/FILES.BBS").
    std::vector<std::string> lists;
    // Their bytes together, and the bytes of the lists a viewer shows (one a
    // folder).
    std::uint64_t listBytes = 0;
    std::uint64_t shownListBytes = 0;
};
GeneratedDisc writeDiscTree(const std::string& root, int areas, int filesPerArea);

// The list names a user gives rg as globs, matched without regard to case.
std::vector<std::string> listGlobs();

}  // namespace kelpin::bench
