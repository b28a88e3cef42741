#pragma once

#include <cstdint>

namespace kelpin {

// What a disc may hold before it counts as hostile: past these, it is refused
// with a message, so memory and time stay bounded whatever it holds.
namespace disc_limit {
// The most bytes one member of an image or archive may give.
inline constexpr std::int64_t memberBytes = std::int64_t{1} << 30;
// How many times its packed size a member may expand to.
inline constexpr std::int64_t expansion = 1000;
// Packed sizes are counted a read block at a time: a member packed smaller
// than this counts as this large, so its expansion is never judged on less.
inline constexpr std::int64_t packedFloor = 64 * 1024;
// The folders of a disc, its images' folders among them.
inline constexpr std::int64_t folders = 100'000;
// The entries of one folder, kept while the walk is in it.
inline constexpr std::int64_t folderEntries = 100'000;
// How deep folders may lie below the disc's root.
inline constexpr int depth = 64;
// The bytes of the list of areas, headings included.
inline constexpr std::int64_t areaListBytes = std::int64_t{1} << 30;
}  // namespace disc_limit

}  // namespace kelpin
