#pragma once

#include <string>

namespace kelpin::bench {

// Puts the file's pages out of the page cache, so that the next reader reads
// it from the disk: fsync, then posix_fadvise(POSIX_FADV_DONTNEED), which
// needs no privilege. Where pages stay (more than 1% resident) and
// /proc/sys/vm/drop_caches is writable, the whole page cache is dropped
// there. Returns how it was done, for the report; throws when the pages
// cannot be put out.
std::string dropFromPageCache(const std::string& path);

// The share of the file's pages in the page cache (mincore).
double residentFraction(const std::string& path);

// The one-core memory floor: seconds for one memchr pass over the file,
// mapped, in this process (the map, the pass, the unmap), for a byte the
// file does not hold.
double memchrPassSeconds(const std::string& path);

}  // namespace kelpin::bench
