#pragma once

#include <atomic>
#include <cstddef>
#include <string_view>
#include <vector>

#include "search/case_blind_matcher.h"
#include "search/scan_thread.h"
#include "search/stretch_lines.h"

namespace kelpin {

// A big view gone through in two halves at once, split at a line start: the
// caller's thread looks for the needle in the first, the scan thread in the
// second, and where neither finds it each goes through its half's lines for
// the stretch of all the view's settled lines, so that every byte is read
// once, by one thread, and the two share the work.
class ViewHalves {
public:
    // needleLength is 0 for a needle that can lie in no line; an empty one
    // is never split for.
    ViewHalves(const CaseBlindMatcher& matcher, std::size_t needleLength);

    // Splits the view, whose settled lines end at `end` (the stretch, of
    // which `latest` is the last line and `cover` its cover), and starts the
    // second half. False, splitting nothing, for a view too small to share.
    bool begin(std::string_view view, std::size_t end, const StretchLine& latest, StretchCover cover);

    // The matcher's first find at or after `from` while split; npos for none.
    std::size_t find(std::size_t from);

    // Ends the split, waiting for the second half.
    // Returns: when it is the stretch begun and both halves were gone
    // through, true, with the lines still showing in `lines` as
    // linesStillShowing gives them; false otherwise.
    // Throws: what the second half's scan threw.
    bool finish(std::size_t end, std::vector<StretchLine>& lines);

    bool split() const { return split_ != 0; }

    // The fewest bytes of settled lines worth sharing.
    static constexpr std::size_t shareFrom = 128 * 1024;

private:
    // A half's part of the stretch: whether the latest line covers all its
    // lines, else its lines longer than all after them, latest first; and
    // the summary its matcher took of it for that, where it went through it
    // all.
    struct HalfLines {
        bool coveredAll = false;
        std::vector<StretchLine> lines;
        LineEndSummary summary;
        bool tookAll = false;

        SummarizedBlocks summaryTaken() const {
            return tookAll ? SummarizedBlocks{summary.entries(), summary.shortestTold()} : SummarizedBlocks{};
        }
    };
    void goThroughFirstHalf();
    void goThroughSecondHalf();
    void merge(std::vector<StretchLine>& lines) const;

    const CaseBlindMatcher& matcher_;
    const std::size_t needleLength_;
    std::string_view view_;
    std::size_t split_ = 0;
    std::size_t end_ = 0;
    StretchLine latest_{};
    StretchCover cover_{};
    // The first half's lines, once the caller's thread has gone through them.
    bool firstGoneThrough_ = false;
    HalfLines first_;
    // The second half's find, and its lines where it found nothing.
    std::size_t secondFind_ = 0;
    HalfLines second_;
    // The shortest line the halves' summaries tell: one longer than the
    // longest line still showing of the view before.
    std::size_t summaryShortest_ = LineEndSummary::blockSize;
    // Set once the first half has a find: the second half stops early.
    std::atomic<bool> stopSecond_{false};
    ScanThread thread_;
};

}  // namespace kelpin
