#include "search/view_halves.h"

#include <algorithm>

#include "files/line_format.h"

namespace kelpin {

namespace {

constexpr std::size_t npos = std::string_view::npos;
constexpr std::uint64_t backOne = std::uint64_t{1} << 32;

}  // namespace

ViewHalves::ViewHalves(const CaseBlindMatcher& matcher, std::size_t needleLength)
    : matcher_(matcher), needleLength_(needleLength), thread_([this] { goThroughSlicesFromTheFront(); }) {}

bool ViewHalves::begin(std::string_view view, std::size_t end, const StretchLine& latest, StretchCover cover) {
    split_ = 0;
    if (end < shareFrom || needleLength_ == 0) return false;
    const std::size_t split = lineStartOf(view, end / 2);
    if (split == 0) return false;
    view_ = view;
    end_ = end;
    latest_ = latest;
    cover_ = cover;
    split_ = split;
    first_.start = 0;
    first_.end = split;
    first_.linesEnd = std::min(split, latest.start);
    first_.tookAll = false;
    firstGoneThrough_ = false;
    sliceCount_ = (view.size() - split + sliceSize - 1) / sliceSize;
    if (slices_.size() < sliceCount_) slices_.resize(sliceCount_);
    untaken_.store(sliceCount_ << 32, std::memory_order_relaxed);
    stopSecond_.store(false, std::memory_order_relaxed);
    foundFromTheFront_.store(false, std::memory_order_relaxed);
    thread_.begin();
    return true;
}

std::size_t ViewHalves::find(std::size_t from) {
    if (from < split_) {
        // A find holds no LF, so it lies in the part it starts in. From the
        // half's start, its line ends are taken note of on the way.
        std::size_t found = npos;
        if (from == 0) {
            goThroughPart(first_, false);
            firstGoneThrough_ = first_.tookAll;
            found = first_.found;
        } else {
            found = matcher_.find(view_.substr(0, split_), from);
        }
        if (found != npos) {
            stopSecond_.store(true, std::memory_order_relaxed);
            return found;
        }
        from = split_;
    }
    if (from == split_ && !stopSecond_.load(std::memory_order_relaxed)) {
        // In case the second half finds nothing either.
        goThroughFirstHalf();
        goThroughSlicesFromTheBack();
        thread_.finish();
        return secondHalfFind();
    }
    if (from >= view_.size()) return npos;
    return matcher_.find(view_, from);
}

bool ViewHalves::finish(std::size_t end, std::vector<StretchLine>& lines) {
    if (split_ == 0) return false;
    const bool begunStretch = end == end_ && !stopSecond_.load(std::memory_order_relaxed);
    // Beside the second half, where the finding did not do it already.
    if (begunStretch) {
        goThroughFirstHalf();
        goThroughSlicesFromTheBack();
    }
    thread_.finish();
    // The merge goes on from where the parts meet.
    const bool merged = begunStretch && secondHalfFind() == npos;
    if (merged) {
        merge(lines);
        // Lists go on much as they began: where no line of a block or more
        // was looked for here, it is unlikely in the next view, and the
        // notes would cost the matcher more than they spare. Where the
        // longest line still showing is short, the next view's lines are
        // watched for one longer, which the line-length scan would otherwise
        // go through the whole view to find.
        const std::size_t block = LongLineNotes::blockSize;
        std::size_t longest = cover_.coveredByLatest;
        for (const StretchLine& line : lines) longest = std::max(longest, line.length());
        takeNotes_ = longest + 1 >= block;
        watchLength_ = longest + 1 <= ShortLineWatch::longestWatched ? longest + 1 : 0;
    }
    split_ = 0;
    return merged;
}

void ViewHalves::Part::startTaking(bool takeNotes, std::size_t watchLength) {
    noting = takeNotes;
    watching = !takeNotes && watchLength > 0;
    if (noting) notes.start(end - start);
    if (watching) watch.start(watchLength);
}

std::size_t ViewHalves::Part::find(const CaseBlindMatcher& matcher, std::string_view text, std::size_t takenEnd) {
    if (noting) return matcher.find(text, notes, takenEnd);
    if (watching) return matcher.find(text, watch, takenEnd);
    return matcher.find(text);
}

void ViewHalves::goThroughPart(Part& part, bool mayStop) {
    part.found = npos;
    part.tookAll = false;
    part.coveredAll = false;
    part.lines.clear();
    part.startTaking(takeNotes_, watchLength_);
    // Each piece takes note of its own bytes, whole blocks but for the
    // part's last; it reaches on by the needle's length, at least a byte
    // past its last place, for the watch to tell whether a CR at its end
    // ends a line.
    static_assert(sliceSize % LongLineNotes::blockSize == 0);
    for (std::size_t at = part.start; at < part.end;) {
        if (mayStop && stopped()) return;
        const std::size_t pieceEnd = part.end - at < 2 * sliceSize ? part.end : at + sliceSize;
        const std::size_t reach = std::min(view_.size(), pieceEnd + needleLength_);
        const std::size_t found = part.find(matcher_, view_.substr(at, reach - at), pieceEnd - at);
        if (found != npos) {
            part.found = at + found;
            return;
        }
        at = pieceEnd;
    }
    part.tookAll = true;
    goThroughLines(part);
}

void ViewHalves::goThroughLines(Part& part) const {
    part.lines.clear();
    part.coveredAll = part.linesEnd == part.start || coveredWithin(view_.substr(part.start, part.linesEnd - part.start),
                                                                   latest_.length(), cover_, part.notesTaken());
    if (part.coveredAll) return;
    // All of them that are longer than every line after them in the part;
    // which of them show depends on the parts after it.
    const StretchLine last = latestLineOf(view_, part.linesEnd, false);
    part.lines.push_back(last);
    appendLongerLinesBack(view_, part.start, last.start, last.length(), false, cover_, part.lines, part.notesTaken(),
                          part.allShorterThan());
}

void ViewHalves::goThroughFirstHalf() {
    if (firstGoneThrough_) return;
    firstGoneThrough_ = true;
    goThroughLines(first_);
}

bool ViewHalves::stopped() const {
    return stopSecond_.load(std::memory_order_relaxed) || foundFromTheFront_.load(std::memory_order_relaxed);
}

bool ViewHalves::takeSlice(bool fromFront, std::size_t& slice) {
    std::uint64_t untaken = untaken_.load(std::memory_order_relaxed);
    for (;;) {
        const std::uint64_t front = untaken & (backOne - 1);
        const std::uint64_t back = untaken >> 32;
        if (front >= back) return false;
        const std::uint64_t rest = fromFront ? untaken + 1 : untaken - backOne;
        if (untaken_.compare_exchange_weak(untaken, rest, std::memory_order_relaxed)) {
            slice = static_cast<std::size_t>(fromFront ? front : back - 1);
            return true;
        }
    }
}

std::size_t ViewHalves::lineStartFrom(std::size_t at, std::size_t limit) const {
    if (at >= limit) return npos;
    if (view_[at - 1] == lineFeed) return at;
    const std::size_t lineFeedAt = lineFeedFrom(view_.substr(0, limit - 1), at);
    return lineFeedAt == npos ? npos : lineFeedAt + 1;
}

// A slice runs from the first line start at or after its place to the
// first at or after the next slice's, so that the slices share the second
// half out whole lines at a time; one that no line starts in is empty. Each
// thread works out the places of the slices it takes.
void ViewHalves::placeSlice(std::size_t slice) {
    Part& part = slices_[slice];
    const std::size_t place = split_ + slice * sliceSize;
    const std::size_t next = place + sliceSize;
    const std::size_t start = slice == 0 ? split_ : lineStartFrom(place, std::min(next, view_.size()));
    if (start == npos) {
        part.start = part.end = part.linesEnd = place;
        return;
    }
    const std::size_t end = next >= view_.size() ? view_.size() : lineStartFrom(next, view_.size() + 1);
    part.start = start;
    part.end = end == npos ? view_.size() : end;
    part.linesEnd = std::max(start, std::min(part.end, latest_.start));
}

void ViewHalves::goThroughSlicesFromTheFront() {
    std::size_t slice = 0;
    while (!stopped() && takeSlice(true, slice)) {
        placeSlice(slice);
        goThroughPart(slices_[slice], true);
        // Every slice before it has been gone through here.
        if (slices_[slice].found != npos) foundFromTheFront_.store(true, std::memory_order_relaxed);
    }
}

void ViewHalves::goThroughSlicesFromTheBack() {
    std::size_t slice = 0;
    while (!stopped() && takeSlice(false, slice)) {
        placeSlice(slice);
        goThroughPart(slices_[slice], true);
    }
}

// Once both threads are through: the slices before a find were all gone
// through, from the front or the back.
std::size_t ViewHalves::secondHalfFind() const {
    for (std::size_t slice = 0; slice < sliceCount_; ++slice) {
        if (slices_[slice].found != npos) return slices_[slice].found;
    }
    return npos;
}

void ViewHalves::merge(std::vector<StretchLine>& lines) const {
    lines.assign(1, latest_);
    std::size_t longest = latest_.length();
    bool allCovered = first_.coveredAll;
    for (std::size_t slice = 0; slice < sliceCount_; ++slice) allCovered = allCovered && slices_[slice].coveredAll;
    if (longest < cover_.coveringLength && !allCovered) {
        // Every line longer than all after it, as in one going back; a part
        // that took the cheap test is gone through now.
        const auto addPart = [&](const Part& part) {
            if (longest >= cover_.coveringLength || part.linesEnd == part.start) return;
            if (part.coveredAll) {
                appendLongerLinesBack(view_, part.start, part.linesEnd, longest, false, cover_, lines,
                                      part.notesTaken(), part.allShorterThan());
            } else {
                for (const StretchLine& line : part.lines) {
                    if (longest >= cover_.coveringLength) break;
                    if (line.length() <= longest) continue;
                    lines.push_back(line);
                    longest = line.length();
                }
            }
            longest = lines.back().length();
        };
        for (std::size_t slice = sliceCount_; slice-- > 0;) addPart(slices_[slice]);
        addPart(first_);
    }
    if (lines.back().start > 0) lines.push_back(firstLineOf(view_, false));
}

}  // namespace kelpin
