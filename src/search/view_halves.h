#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "search/case_blind_matcher.h"
#include "search/scan_thread.h"
#include "search/stretch_lines.h"

namespace kelpin {

// A big view gone through by two threads at once, split at a line start:
// the caller's thread looks for the needle in the first half, the scan
// thread in the second, slice by slice from its front; once through its own
// half, the caller's thread takes the second half's slices from the back,
// so that a scan thread that starts late or runs slowly holds nobody up.
// Where none finds the needle, each thread goes through the lines of what
// it took for the stretch of all the view's settled lines, so that every
// byte is read once, by one thread.
class ViewHalves {
public:
    // needleLength is 0 for a needle that can lie in no line, for which the
    // view is not split; nor is it for an empty one.
    ViewHalves(const CaseBlindMatcher& matcher, std::size_t needleLength);

    // Splits the view, whose settled lines end at `end` (the stretch, of
    // which `latest` is the last line and `cover` its cover), and starts the
    // second half. False, splitting nothing, for a view too small to share.
    bool begin(std::string_view view, std::size_t end, const StretchLine& latest, StretchCover cover);

    // The matcher's first find at or after `from` while split; npos for none.
    std::size_t find(std::size_t from);

    // Ends the split, waiting for the second half. When it is the stretch
    // begun and the whole view was gone through, the lines still showing,
    // as linesStillShowing gives them, and true; false otherwise.
    bool finish(std::size_t end, std::vector<StretchLine>& lines);

    bool split() const { return split_ != 0; }

    // The fewest bytes of settled lines worth sharing.
    static constexpr std::size_t shareFrom = 128 * 1024;
    // The second half goes in slices of about this much, each from a line
    // start to a line start.
    static constexpr std::size_t sliceSize = 64 * 1024;

private:
    // A part of the view, from a line start: the first half, or a slice of
    // the second. Its first find; where it has none, whether the latest
    // line covers all its lines, else its lines longer than all after them
    // in it, latest first; and what its matcher took of it for that.
    struct Part {
        std::size_t start = 0;
        std::size_t end = 0;
        // Its whole lines end here: the end, or the stretch's latest line.
        std::size_t linesEnd = 0;
        std::size_t found = std::string_view::npos;
        bool coveredAll = false;
        std::vector<StretchLine> lines;
        LongLineNotes notes;
        ShortLineWatch watch;
        bool noting = false;
        bool watching = false;
        bool tookAll = false;

        // Starts over: notes of long lines, a watch for lines of watchLength
        // (0: none), or neither.
        void startTaking(bool takeNotes, std::size_t watchLength);
        // The matcher's find in `text`, which follows what is taken so far,
        // taking text[0, takenEnd).
        std::size_t find(const CaseBlindMatcher& matcher, std::string_view text, std::size_t takenEnd);
        NotedLineFeeds notesTaken() const { return tookAll && noting ? notes.notes() : NotedLineFeeds{}; }
        std::size_t allShorterThan() const {
            return tookAll && watching && watch.allShorter() ? watch.length() : std::string_view::npos;
        }
    };
    void goThroughFirstHalf();
    // The scan thread's piece: the second half's slices from the front.
    void goThroughSlicesFromTheFront();
    void goThroughSlicesFromTheBack();
    // The next slice from the front or the back that nobody took; false
    // when there is none.
    bool takeSlice(bool fromFront, std::size_t& slice);
    // Where the slice's part starts and ends.
    void placeSlice(std::size_t slice);
    bool stopped() const;
    // Finds in the part from its start in slices of the matcher's own size,
    // looking in between whether to stop where it may; then goes through
    // its lines.
    void goThroughPart(Part& part, bool mayStop);
    void goThroughLines(Part& part) const;
    // The first line start at or after `at` before `limit`, or npos.
    std::size_t lineStartFrom(std::size_t at, std::size_t limit) const;
    std::size_t secondHalfFind() const;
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
    Part first_;
    // The second half's slices: those not taken yet are [front, back),
    // front in the low 32 bits and back in the high.
    std::vector<Part> slices_;
    std::size_t sliceCount_ = 0;
    std::atomic<std::uint64_t> untaken_{0};
    // Whether the halves' matchers take notes of long lines for the lines'
    // search, or else watch for lines of a length (0: none), going by the
    // view before.
    bool takeNotes_ = true;
    std::size_t watchLength_ = 0;
    // Set once the first half has a find: the second half stops early.
    std::atomic<bool> stopSecond_{false};
    // Set once the scan thread finds in a slice: every slice after it, which
    // the caller's thread may be going through, is of no use.
    std::atomic<bool> foundFromTheFront_{false};
    ScanThread thread_;
};

}  // namespace kelpin
