#include "search/list_scanner.h"

#include <algorithm>
#include <utility>

#include "files/line_format.h"

namespace kelpin {

namespace {

constexpr std::size_t npos = std::string_view::npos;

}  // namespace

ListScanner::ListScanner(TextFile& list, std::string_view needle, PassedLines& passed, const CaseFold& fold)
    : list_(list),
      matcher_(needle, widestVectorWidth(), fold),
      needleLength_(needle.size()),
      needleFitsALine_(needle.find(lineFeed) == npos),
      passed_(passed),
      halves_(matcher_, needleFitsALine_ ? needleLength_ : 0) {}

std::size_t ListScanner::findMatch(std::string_view view, std::size_t from) {
    if (!needleFitsALine_) return npos;
    while (from < view.size()) {
        const std::size_t at = halves_.split() ? halves_.find(from) : matcher_.find(view, from);
        if (at == npos) return npos;
        const std::size_t end = at + needleLength_;
        // The byte after it tells a CR of a CR LF, or a final Ctrl-Z, from data.
        if (end == view.size() && !atFileEnd_) return npos;
        if (!isLineEndByte(view, end - 1, atFileEnd_)) return at;
        from = at + 1;
    }
    return npos;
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
        if (view.empty()) {
            if (!readOnFromEmptyView()) return std::nullopt;
            continue;
        }
        if (!atFileEnd_) shareView(view);
        const std::size_t match = findMatch(view, 0);
        if (match != npos) {
            if (std::optional<Found> found = matchedLine(view, match)) return found;
            passUpToUnsettledLine(view, lineStartOf(view, match), true);
        } else if (atFileEnd_) {
            passLastLines(view);
        } else {
            passUpToUnsettledLine(view, settledLinesEnd(view), false);
        }
    }
}

bool ListScanner::readOnFromEmptyView() {
    if (!atFileEnd_ && readMore()) return true;
    if (list_.position() == list_.length() + 1) return false;
    if (readMore()) return true;
    // Shorter than it was: reading on throws, as for any read past the end.
    list_.readPiece();
    return true;
}

std::optional<ListScanner::Found> ListScanner::matchedLine(std::string_view view, std::size_t match) {
    const std::size_t lineStart = lineStartOf(view, match);
    const std::size_t lineFeedAt = lineFeedFrom(view, match);
    std::size_t contentEnd;
    if (lineFeedAt != npos && (isSettled(lineFeedAt + 1, view.size()) || atFileEnd_)) {
        contentEnd = contentEndBefore(view, lineFeedAt);
    } else if (lineFeedAt == npos && atFileEnd_) {
        contentEnd = contentEndAtFileEnd(view);
    } else {
        return std::nullopt;
    }
    const std::int64_t base = list_.position() - 1;
    const std::string_view text = view.substr(lineStart, contentEnd - lineStart);
    const std::size_t after = afterLine(view, contentEnd, atFileEnd_);
    Found found{heldLineOf(text, base + static_cast<std::int64_t>(lineStart)),
                base + static_cast<std::int64_t>(after) + 1};
    // Confirms the hit's bytes too.
    passStretch(view, lineStart);
    list_.skip(after);
    return found;
}

void ListScanner::passLastLines(std::string_view view) {
    // What follows the last line end is the last line, unless it is the
    // marker after one (a file of the marker alone is one line).
    const std::size_t rest = lineStartOf(view, view.size());
    const bool lineBefore = rest > 0 || list_.position() > 1;
    const bool markerAfterALine = lineBefore && isFinalMarker(view.substr(rest));
    if (markerAfterALine && rest == 0) {
        // Its line went by before the search began.
        list_.skip(1);
        return;
    }
    passStretch(view, markerAfterALine ? rest : view.size());
    list_.skip(view.size());
}

void ListScanner::passUpToUnsettledLine(std::string_view view, std::size_t lineStart, bool matched) {
    const std::int64_t base = list_.position() - 1;
    passStretch(view, lineStart);
    list_.skip(lineStart);
    if (view.size() - lineStart >= longestBufferedLine) {
        inLongLine_ = true;
        longLineMatched_ = matched;
        longLine_.start(base + static_cast<std::int64_t>(lineStart));
    } else {
        readMore();
    }
}

std::optional<ListScanner::Found> ListScanner::throughLongLine() {
    const std::string_view view = list_.bufferedAhead();
    const std::int64_t base = list_.position() - 1;
    const std::size_t lineFeedAt = throughLongLinePiece(view);
    if (lineFeedAt == npos && !atFileEnd_) {
        // The bytes a match could still start in are kept for the next look.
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
    const std::size_t contentEnd = lineFeedAt != npos ? contentEndBefore(view, lineFeedAt) : contentEndAtFileEnd(view);
    longLine_.add(view.substr(0, contentEnd));
    if (lineFeedAt != npos && !isSettled(lineFeedAt + 1, view.size()) && !atFileEnd_) {
        // Whether a final Ctrl-Z follows shows only with more read.
        list_.skip(contentEnd);
        readMore();
        return std::nullopt;
    }
    const std::size_t after = afterLine(view, contentEnd, atFileEnd_);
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

std::size_t ListScanner::throughLongLinePiece(std::string_view view) {
    for (std::size_t start = 0; start < view.size(); start += scanSlice) {
        // With the bytes a match from the slice's last place reaches, and
        // the one after them, which tells whether a CR before it is data.
        const std::size_t reach = std::min(view.size(), start + scanSlice + needleLength_);
        const std::string_view slice = view.substr(start, reach - start);
        // Until the line holds the needle, the matcher looks for its LF as
        // it goes: one pass over the slice.
        std::size_t found = npos;
        std::size_t lineFeedAt = npos;
        const bool matching = !longLineMatched_ && needleFitsALine_;
        if (matching) found = matcher_.findBeforeLineFeed(slice, lineFeedAt);
        if (!matching || (found != npos && lineFeedAt == npos)) lineFeedAt = lineFeedFrom(slice, matching ? found : 0);
        if (lineFeedAt != npos) lineFeedAt += start;
        // Matches that end before `end` are settled: at the line's end, or
        // before the byte that may be the CR of a CR LF.
        std::size_t end = reach - 1;
        if (lineFeedAt != npos) {
            end = contentEndBefore(view, lineFeedAt);
        } else if (reach == view.size() && atFileEnd_) {
            end = contentEndAtFileEnd(view);
        }
        if (found != npos) longLineMatched_ = start + found + needleLength_ <= end;
        if (lineFeedAt != npos) return lineFeedAt;
    }
    return npos;
}

StretchCover ListScanner::coverOf(const StretchLine& latest) const {
    return {passed_.coveringLength(), passed_.longestCoveredBy(latest.length())};
}

void ListScanner::shareView(std::string_view view) {
    const std::size_t end = settledLinesEnd(view);
    // An empty needle is found at once.
    if (end < ViewHalves::shareFrom || needleLength_ == 0) return;
    // Nothing is presented before the stretch is passed, so the cover asked
    // now is the cover then.
    const StretchLine latest = latestLineOf(view, end, atFileEnd_);
    halves_.begin(view, end, latest, coverOf(latest));
}

void ListScanner::passStretch(std::string_view view, std::size_t end) {
    const std::int64_t base = list_.position() - 1;
    if (!halves_.finish(end, lines_)) {
        lines_.clear();
        if (end > 0) {
            const StretchLine latest = latestLineOf(view, end, atFileEnd_);
            linesStillShowing(view, latest, atFileEnd_, coverOf(latest), lines_);
        }
    }
    passedLines_.clear();
    for (auto line = lines_.rbegin(); line != lines_.rend(); ++line) {
        passedLines_.push_back({shownText(view.substr(line->start, line->contentEnd - line->start)),
                                base + static_cast<std::int64_t>(line->after) + 1});
    }
    passLines();
}

void ListScanner::passLines() {
    // Nothing the file no longer holds reaches the screen.
    list_.confirmRead();
    passed_.pass(passedLines_);
}

}  // namespace kelpin
