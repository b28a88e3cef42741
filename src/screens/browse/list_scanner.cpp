#include "screens/browse/list_scanner.h"

#include <algorithm>
#include <cstring>

#include "console/screen_model.h"
#include "screens/browse/line_lengths.h"

namespace kelpin {

namespace {

constexpr char lineFeed = '\n';
constexpr char carriageReturn = '\r';
constexpr char eofMarker = '\x1A';
constexpr std::size_t npos = std::string_view::npos;
// A line at least this long scrolls every earlier display off the screen.
constexpr std::size_t screenfulLine = (screenRows - 1) * screenColumns;

std::size_t lastLineFeedBefore(std::string_view view, std::size_t end) {
    const void* found = ::memrchr(view.data(), lineFeed, end);
    return found ? static_cast<std::size_t>(static_cast<const char*>(found) - view.data()) : npos;
}

std::size_t firstLineFeedFrom(std::string_view view, std::size_t from) {
    const void* found = std::memchr(view.data() + from, lineFeed, view.size() - from);
    return found ? static_cast<std::size_t>(static_cast<const char*>(found) - view.data()) : npos;
}

// Where the content of a line whose LF is at lineFeedAt ends.
std::size_t contentEndBefore(std::string_view view, std::size_t lineFeedAt) {
    return lineFeedAt > 0 && view[lineFeedAt - 1] == carriageReturn ? lineFeedAt - 1 : lineFeedAt;
}

}  // namespace

ListScanner::ListScanner(TextFile& list, std::string_view needle, PassedLines& passed)
    : list_(list),
      matcher_(needle),
      needleLength_(needle.size()),
      needleFitsALine_(needle.find(lineFeed) == npos),
      passed_(passed) {}

std::size_t ListScanner::findMatch(std::string_view view, std::size_t from) const {
    if (!needleFitsALine_) return npos;
    while (from < view.size()) {
        const std::size_t found = matcher_.find(view.substr(from));
        if (found == npos) return npos;
        const std::size_t at = from + found;
        const std::size_t end = at + needleLength_;
        // The byte after it tells a CR of a CR LF, or a final Ctrl-Z, from data.
        if (end == view.size() && !atFileEnd_) return npos;
        const bool endsInLineEnd = view[end - 1] == carriageReturn && end < view.size() && view[end] == lineFeed;
        const bool endsInMarker = view[end - 1] == eofMarker && end == view.size();
        if (!endsInLineEnd && !endsInMarker) return at;
        from = at + 1;
    }
    return npos;
}

std::size_t ListScanner::afterLine(std::string_view view, std::size_t contentEnd) const {
    std::size_t after = contentEnd;
    if (after < view.size() && view[after] == carriageReturn) ++after;
    if (after < view.size() && view[after] == lineFeed) ++after;
    if (atFileEnd_ && after + 1 == view.size() && view[after] == eofMarker) ++after;
    return after;
}

bool ListScanner::readMore() {
    atFileEnd_ = !list_.readMore();
    return !atFileEnd_;
}

std::optional<ListScanner::Found> ListScanner::next() {
    // The list may have grown while a hit was on the screen.
    atFileEnd_ = false;
    for (;;) {
        if (inLongLine_) {
            if (std::optional<Found> found = throughLongLine()) return found;
            continue;
        }
        const std::string_view view = list_.bufferedAhead();
        const std::int64_t base = list_.position() - 1;
        if (view.empty()) {
            if (!atFileEnd_ && readMore()) continue;
            if (list_.position() == list_.length() + 1) return std::nullopt;
            if (readMore()) continue;
            // Shorter than it was: reading on throws, as for any read past the end.
            list_.readPiece();
            continue;
        }
        std::size_t lineStart;
        const std::size_t match = findMatch(view, 0);
        if (match != npos) {
            const std::size_t before = lastLineFeedBefore(view, match);
            lineStart = before == npos ? 0 : before + 1;
            const std::size_t lineFeedAt = firstLineFeedFrom(view, match);
            std::size_t contentEnd = npos;
            if (lineFeedAt != npos && (lineFeedAt + 3 <= view.size() || atFileEnd_)) {
                contentEnd = contentEndBefore(view, lineFeedAt);
            } else if (lineFeedAt == npos && atFileEnd_) {
                contentEnd = view.size() - (view.back() == eofMarker ? 1 : 0);
            }
            if (contentEnd != npos) {
                const std::string_view text = view.substr(lineStart, contentEnd - lineStart);
                Found found{heldLineOf(text, base + static_cast<std::int64_t>(lineStart)), 0};
                const std::size_t after = afterLine(view, contentEnd);
                found.position = base + static_cast<std::int64_t>(after) + 1;
                // Confirms the hit's bytes too.
                passStretch(view, lineStart);
                list_.skip(after);
                return found;
            }
        } else if (atFileEnd_) {
            // Every line is settled; what follows the last line end is the
            // last line, unless it is the marker after one.
            const std::size_t lastLineFeed = lastLineFeedBefore(view, view.size());
            const std::size_t rest = lastLineFeed == npos ? 0 : lastLineFeed + 1;
            const bool markerAfterALine = view.size() - rest == 1 && view.back() == eofMarker && base + rest > 0;
            if (markerAfterALine && rest == 0) {
                // Its line went by before the search began.
                list_.skip(1);
            } else {
                passStretch(view, markerAfterALine ? rest : view.size());
                list_.skip(view.size());
            }
            continue;
        } else {
            // Lines followed by two more bytes are settled.
            const std::size_t lastLineFeed = lastLineFeedBefore(view, view.size() >= 2 ? view.size() - 2 : 0);
            lineStart = lastLineFeed == npos ? 0 : lastLineFeed + 1;
        }
        // The line from lineStart on is not settled yet: the lines before it
        // are passed, and it is read again with more after it.
        passStretch(view, lineStart);
        list_.skip(lineStart);
        if (view.size() - lineStart >= longestBufferedLine) {
            inLongLine_ = true;
            longLineMatched_ = match != npos;
            longLine_.start(base + static_cast<std::int64_t>(lineStart));
        } else {
            readMore();
        }
    }
}

std::optional<ListScanner::Found> ListScanner::throughLongLine() {
    const std::string_view view = list_.bufferedAhead();
    const std::int64_t base = list_.position() - 1;
    const std::size_t lineFeedAt = firstLineFeedFrom(view, 0);
    if (lineFeedAt == npos && !atFileEnd_) {
        // Matches that end before the last byte are settled; the bytes a
        // match could still start in are kept for the next look.
        if (!longLineMatched_ && needleFitsALine_ && view.size() > 1) {
            longLineMatched_ = matcher_.find(view.substr(0, view.size() - 1)) != npos;
        }
        const std::size_t kept = std::max<std::size_t>(needleLength_, 2);
        const std::size_t passed = view.size() > kept ? view.size() - kept : 0;
        longLine_.add(view.substr(0, passed));
        list_.skip(passed);
        // Nothing to show yet, but a chance to present all the same.
        passedLines_.clear();
        passLines();
        readMore();
        return std::nullopt;
    }
    const std::size_t contentEnd = lineFeedAt != npos ? contentEndBefore(view, lineFeedAt)
                                                      : view.size() - (!view.empty() && view.back() == eofMarker);
    if (!longLineMatched_ && needleFitsALine_) {
        longLineMatched_ = matcher_.find(view.substr(0, contentEnd)) != npos;
    }
    longLine_.add(view.substr(0, contentEnd));
    if (lineFeedAt != npos && lineFeedAt + 3 > view.size() && !atFileEnd_) {
        // Whether a final Ctrl-Z follows shows only with more read.
        list_.skip(contentEnd);
        readMore();
        return std::nullopt;
    }
    const std::size_t after = afterLine(view, contentEnd);
    list_.skip(after);
    inLongLine_ = false;
    const HeldLine line = longLine_.finish();
    const std::int64_t position = base + static_cast<std::int64_t>(after) + 1;
    if (longLineMatched_) {
        list_.confirmRead();
        return Found{line, position};
    }
    passedLines_.assign(1, {line.text, position});
    passLines();
    return std::nullopt;
}

void ListScanner::passStretch(std::string_view view, std::size_t end) {
    const std::int64_t base = list_.position() - 1;
    // From the latest line back, each line longer than all after it: the
    // others are covered by a later display cell for cell.
    entries_.clear();
    std::size_t lineEnd = end;
    std::size_t longest = 0;
    while (lineEnd > 0) {
        std::size_t contentEnd;
        if (view[lineEnd - 1] == lineFeed) {
            contentEnd = contentEndBefore(view, lineEnd - 1);
        } else {
            // The last line of the file, without a line end.
            contentEnd = lineEnd - (view[lineEnd - 1] == eofMarker ? 1 : 0);
        }
        if (!entries_.empty()) {
            // Only a line longer than the longest so far can show.
            contentEnd = latestLineLongerThan(view.substr(0, lineEnd), longest);
            if (contentEnd == npos) break;
        }
        const std::size_t before = lastLineFeedBefore(view, contentEnd);
        const std::size_t start = before == npos ? 0 : before + 1;
        entries_.push_back({start, contentEnd, afterLine(view, contentEnd)});
        longest = contentEnd - start;
        if (longest >= screenfulLine) break;
        lineEnd = start;
    }
    // The stretch's first line too: after it, the question rows are blanked
    // in the progress display's colour, whatever was in force before.
    if (end > 0 && entries_.back().start > 0) {
        const std::size_t contentEnd = contentEndBefore(view, firstLineFeedFrom(view, 0));
        entries_.push_back({0, contentEnd, afterLine(view, contentEnd)});
    }
    passedLines_.clear();
    for (auto entry = entries_.rbegin(); entry != entries_.rend(); ++entry) {
        passedLines_.push_back({shownText(view.substr(entry->start, entry->contentEnd - entry->start)),
                                base + static_cast<std::int64_t>(entry->after) + 1});
    }
    passLines();
}

void ListScanner::passLines() {
    // Nothing the file no longer holds reaches the screen.
    list_.confirmRead();
    passed_.pass(passedLines_);
}

}  // namespace kelpin
