#pragma once

#include <atomic>
#include <cstddef>
#include <exception>
#include <functional>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "search/case_blind_matcher.h"
#include "search/stretch_lines.h"

namespace kelpin {

// The thread the second half runs on, a piece of scanning at a time beside
// the caller's thread. It does nothing else: it takes no asynchronous
// signal (those stay with the thread that answers them), and the caller
// waits for each piece before the bytes it reads can change. A piece the
// thread has not started when the caller wants it (a busy machine has not
// given the thread a processor yet) the caller runs itself, so that sharing
// never makes the search slower than going alone; so it does without a
// thread to be had (a process limit).
class ScanThread {
public:
    // The piece the thread runs each time it is begun.
    explicit ScanThread(std::function<void()> piece) : piece_(std::move(piece)) {}
    // Waits for the piece in hand, then ends the thread.
    ~ScanThread();
    ScanThread(const ScanThread&) = delete;
    ScanThread& operator=(const ScanThread&) = delete;

    // Starts the piece.
    // Requires: the run before has been finished.
    // Thread: begin and finish from one thread, the caller's.
    void begin();
    // The piece begun, if any, done: waited for, or run here where the
    // thread has not started it.
    // Throws: what the piece threw.
    void finish();

private:
    enum Phase : int { idle, posted, running, done, stopping };
    void run();
    bool started();

    std::thread thread_;
    bool noThread_ = false;
    bool begun_ = false;
    const std::function<void()> piece_;
    std::atomic<int> phase_{idle};
    std::exception_ptr error_;
};

// A big view gone through in two halves at once, split at a line start: the
// caller's thread looks for the needle in the first, the scan thread in the
// second, and where neither finds it each goes through its half's lines for
// the stretch of all the view's settled lines, so that every byte is read
// once, by one thread, and the two share the work.
// Thread: one caller; the second half runs on the halves' scan thread
// until finish, which waits for it.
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
            return tookAll ? SummarizedBlocks{summary.entries(), summary.shortestTold(), summary.allZero()}
                           : SummarizedBlocks{};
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
