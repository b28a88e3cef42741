#pragma once

#include <cstdint>
#include <string_view>

#include "files/text_file.h"
#include "screens/browse/case_blind_matcher.h"

namespace kelpin {

// Tells for each line read from a file whether it holds the needle, without
// regard to case. Testing each line alone costs a scan that starts and stops
// at every line; this scans what the reader has buffered ahead in one go and
// remembers where the needle next occurs, so a line is mostly settled by
// comparing offsets. A match that runs over a line's end belongs to no line,
// which the offsets see as well.
class LineMatcher {
public:
    explicit LineMatcher(std::string_view needle)
        : matcher_(needle), length_(static_cast<std::int64_t>(needle.size())) {}

    // `line` is the view just read from `file`; it began at byte lineStart.
    bool holds(const TextFile& file, std::int64_t lineStart, std::string_view line);

private:
    CaseBlindMatcher matcher_;
    const std::int64_t length_;
    // From byte knownFrom_ on, no occurrence starts before byte nextStart_;
    // one starts there if occursAtNext_.
    std::int64_t knownFrom_ = -1;
    std::int64_t nextStart_ = -1;
    bool occursAtNext_ = false;
};

}  // namespace kelpin
