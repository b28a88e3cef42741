#include "screens/browse/line_matcher.h"

namespace kelpin {

bool LineMatcher::holds(const TextFile& file, std::int64_t lineStart, std::string_view line) {
    const std::int64_t lastStart = lineStart + static_cast<std::int64_t>(line.size()) - length_;
    if (lastStart < lineStart) return false;
    if (lineStart >= knownFrom_ && lineStart <= nextStart_) {
        if (lastStart < nextStart_) return false;
        if (occursAtNext_) return true;
    }
    // Not settled by what was scanned: test the line itself, then scan ahead
    // from the byte after it.
    const bool found = matcher_.occursIn(line);
    const std::string_view ahead = file.bufferedAhead();
    knownFrom_ = file.position();
    const std::size_t at = matcher_.find(ahead);
    occursAtNext_ = at != std::string_view::npos;
    if (occursAtNext_) {
        nextStart_ = knownFrom_ + static_cast<std::int64_t>(at);
    } else {
        // Every place where the needle could start and still fit.
        const auto fitting = static_cast<std::int64_t>(ahead.size()) - length_ + 1;
        nextStart_ = knownFrom_ + (fitting > 0 ? fitting : 0);
    }
    return found;
}

}  // namespace kelpin
