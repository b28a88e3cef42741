#include "search/view_halves.h"

#include <algorithm>
#include <chrono>
#include <system_error>
#include <utility>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "console/signal_free_thread.h"
#include "files/line_format.h"

namespace kelpin {

namespace {

constexpr std::size_t npos = std::string_view::npos;
// Bytes the second half's matcher goes through between looks at whether to
// stop.
constexpr std::size_t findSlice = 64 * 1024;

// The next piece comes as soon as the caller is through the one before,
// well within this: a while of spinning spares the sleep and the wake.
constexpr auto spinFor = std::chrono::milliseconds(1);

void pause() {
#if defined(__x86_64__)
    _mm_pause();
#endif
}

// Waits while the phase is one of the two, spinning first; returns the
// phase it became.
int waitWhile(std::atomic<int>& phase, int one, int other) {
    const auto spinUntil = std::chrono::steady_clock::now() + spinFor;
    for (int spins = 0;; ++spins) {
        const int now = phase.load(std::memory_order_acquire);
        if (now != one && now != other) return now;
        if (spins % 64 == 63 && std::chrono::steady_clock::now() >= spinUntil) break;
        pause();
    }
    for (;;) {
        const int now = phase.load(std::memory_order_acquire);
        if (now != one && now != other) return now;
        phase.wait(now, std::memory_order_acquire);
    }
}

void runCatching(const std::function<void()>& piece, std::exception_ptr& error) {
    try {
        piece();
    } catch (...) {
        error = std::current_exception();
    }
}

}  // namespace

ScanThread::~ScanThread() {
    if (!thread_.joinable()) return;
    int unstarted = posted;
    phase_.compare_exchange_strong(unstarted, idle, std::memory_order_acq_rel);
    waitWhile(phase_, running, running);
    phase_.store(stopping, std::memory_order_release);
    phase_.notify_one();
    thread_.join();
}

bool ScanThread::started() {
    if (thread_.joinable()) return true;
    if (noThread_) return false;
    // Signals sent to the process go to the thread that answers them; a fault
    // of this thread's own (SIGBUS from a list cut short) stays its own.
    try {
        thread_ = signalFreeThread([this] { run(); });
    } catch (const std::system_error&) {
        noThread_ = true;
    }
    return !noThread_;
}

void ScanThread::begin() {
    error_ = nullptr;
    begun_ = true;
    if (!started()) return;
    phase_.store(posted, std::memory_order_release);
    phase_.notify_one();
}

void ScanThread::finish() {
    if (!std::exchange(begun_, false)) return;
    if (!started()) {
        runCatching(piece_, error_);
    } else {
        int unstarted = posted;
        if (phase_.compare_exchange_strong(unstarted, idle, std::memory_order_acq_rel)) {
            runCatching(piece_, error_);
        } else {
            waitWhile(phase_, running, running);
            phase_.store(idle, std::memory_order_relaxed);
        }
    }
    if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
}

void ScanThread::run() {
    while (waitWhile(phase_, idle, done) == posted) {
        int unstarted = posted;
        // Taken back meanwhile: the caller runs it.
        if (!phase_.compare_exchange_strong(unstarted, running, std::memory_order_acq_rel)) continue;
        runCatching(piece_, error_);
        phase_.store(done, std::memory_order_release);
        phase_.notify_one();
    }
}

ViewHalves::ViewHalves(const CaseBlindMatcher& matcher, std::size_t needleLength)
    : matcher_(matcher), needleLength_(needleLength), thread_([this] { goThroughSecondHalf(); }) {}

bool ViewHalves::begin(std::string_view view, std::size_t end, const StretchLine& latest, StretchCover cover) {
    split_ = 0;
    if (end < shareFrom) return false;
    const std::size_t split = lineStartOf(view, end / 2);
    if (split == 0) return false;
    view_ = view;
    end_ = end;
    latest_ = latest;
    cover_ = cover;
    split_ = split;
    firstGoneThrough_ = false;
    first_.tookAll = false;
    stopSecond_.store(false, std::memory_order_relaxed);
    thread_.begin();
    return true;
}

std::size_t ViewHalves::find(std::size_t from) {
    if (needleLength_ == 0) return npos;
    if (from < split_) {
        // A find holds no LF, so it lies in the half it starts in. From the
        // half's start, its line ends are taken note of on the way.
        const std::string_view firstHalf = view_.substr(from, split_ - from);
        std::size_t found = npos;
        if (from == 0) {
            first_.summary.start(split_, summaryShortest_);
            found = matcher_.find(firstHalf, first_.summary, split_);
            first_.tookAll = found == npos;
        } else {
            found = matcher_.find(firstHalf);
        }
        if (found != npos) {
            stopSecond_.store(true, std::memory_order_relaxed);
            return from + found;
        }
        from = split_;
    }
    if (from == split_ && !stopSecond_.load(std::memory_order_relaxed)) {
        // In case the second half finds nothing either.
        goThroughFirstHalf();
        thread_.finish();
        return secondFind_;
    }
    if (from >= view_.size()) return npos;
    return matcher_.find(view_, from);
}

bool ViewHalves::finish(std::size_t end, std::vector<StretchLine>& lines) {
    if (split_ == 0) return false;
    const bool begunStretch = end == end_ && !stopSecond_.load(std::memory_order_relaxed);
    // Beside the second half, where the finding did not do it already.
    if (begunStretch) goThroughFirstHalf();
    thread_.finish();
    // The merge goes on from where the halves meet.
    const bool merged = begunStretch && secondFind_ == npos;
    if (merged) {
        merge(lines);
        // Lists go on much as they began: the next view is summarized for
        // lines longer than this one's still showing, which are those the
        // line-length scan will look for there.
        std::size_t longest = cover_.coveredByLatest;
        for (const StretchLine& line : lines) longest = std::max(longest, line.length());
        summaryShortest_ = longest + 1;
    }
    split_ = 0;
    return merged;
}

void ViewHalves::goThroughFirstHalf() {
    if (firstGoneThrough_) return;
    firstGoneThrough_ = true;
    first_.lines.clear();
    first_.coveredAll = coveredWithin(view_.substr(0, split_), latest_.length(), cover_, first_.summaryTaken());
    if (first_.coveredAll) return;
    // All of them that are longer than every line after them in the half;
    // which of them show depends on the second half.
    const StretchLine last = latestLineOf(view_, split_, false);
    first_.lines.push_back(last);
    appendLongerLinesBack(view_, 0, last.start, last.length(), false, cover_, first_.lines, first_.summaryTaken());
}

void ViewHalves::goThroughSecondHalf() {
    secondFind_ = npos;
    second_.lines.clear();
    second_.coveredAll = false;
    second_.tookAll = false;
    if (needleLength_ == 0) return;
    second_.summary.start(view_.size() - split_, summaryShortest_);
    // Each slice takes its own bytes into the summary, whole blocks but for
    // the half's last.
    static_assert(findSlice % LineEndSummary::blockSize == 0);
    for (std::size_t start = split_; start < view_.size(); start += findSlice) {
        if (stopSecond_.load(std::memory_order_relaxed)) return;
        const std::size_t reach = std::min(view_.size(), start + findSlice + needleLength_);
        const std::string_view slice = view_.substr(start, reach - start);
        const std::size_t found = matcher_.find(slice, second_.summary, std::min(findSlice, view_.size() - start));
        if (found != npos) {
            secondFind_ = start + found;
            return;
        }
    }
    if (stopSecond_.load(std::memory_order_relaxed)) return;
    second_.tookAll = true;
    second_.coveredAll =
        coveredWithin(view_.substr(split_, latest_.start - split_), latest_.length(), cover_, second_.summaryTaken());
    if (!second_.coveredAll) {
        appendLongerLinesBack(view_, split_, latest_.start, latest_.length(), false, cover_, second_.lines,
                              second_.summaryTaken());
    }
}

void ViewHalves::merge(std::vector<StretchLine>& lines) const {
    lines.assign(1, latest_);
    std::size_t longest = latest_.length();
    if (longest < cover_.coveringLength && !(first_.coveredAll && second_.coveredAll)) {
        // Every line longer than all after it, as in one going back; a half
        // that took the cheap test is gone through now.
        if (second_.coveredAll) {
            appendLongerLinesBack(view_, split_, latest_.start, longest, false, cover_, lines, second_.summaryTaken());
        } else {
            lines.insert(lines.end(), second_.lines.begin(), second_.lines.end());
        }
        longest = lines.back().length();
        if (first_.coveredAll) {
            appendLongerLinesBack(view_, 0, split_, longest, false, cover_, lines, first_.summaryTaken());
        } else {
            for (const StretchLine& line : first_.lines) {
                if (longest >= cover_.coveringLength) break;
                if (line.length() <= longest) continue;
                lines.push_back(line);
                longest = line.length();
            }
        }
    }
    if (lines.back().start > 0) lines.push_back(firstLineOf(view_, false));
}

}  // namespace kelpin
