#include "search/case_blind_matcher.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <numeric>
#include <type_traits>

#include "files/line_format.h"

namespace kelpin {

namespace {

// Stops the matcher's steps at the first step with an LF.
struct LineFeedSeek {
    std::size_t lineFeedAt = std::string_view::npos;
    bool stops() const { return lineFeedAt != std::string_view::npos; }
};

bool isUpperLetter(unsigned char c) { return c >= 'A' && c <= 'Z'; }

// How often a folded byte turns up in a file list, roughly: blanks pad every
// line, digits fill the size and date columns, letters go by English text.
int commonness(unsigned char c) {
    static constexpr int letters[26] = {82, 15, 28, 43, 127, 22, 20, 61, 70, 2,  8, 40, 24,
                                        67, 75, 19, 1,  60,  63, 91, 28, 10, 24, 2, 20, 1};
    if (isUpperLetter(c)) return letters[c - 'A'];
    if (c == ' ') return 180;
    if (c >= '0' && c <= '9') return 50;
    if (c == '.' || c == '-' || c == '|') return 20;
    return 1;
}

}  // namespace

CaseBlindMatcher::CaseBlindMatcher(std::string_view needle, VectorWidth width, const CaseFold& fold)
    : width_(width), fold_(fold) {
    for (char c : needle) wanted_.push_back(fold_(static_cast<unsigned char>(c)));
    if (wanted_.empty()) return;
    std::vector<std::size_t> offsets(wanted_.size());
    std::iota(offsets.begin(), offsets.end(), std::size_t{0});
    std::stable_sort(offsets.begin(), offsets.end(),
                     [&](std::size_t a, std::size_t b) { return commonness(wanted_[a]) < commonness(wanted_[b]); });
    // Neighbours go together in words ("pr" in "printer"), so the second byte
    // is the rarest one not next to the first, where the needle has one.
    const std::size_t rarest = offsets[0];
    auto apart = std::find_if(offsets.begin() + 1, offsets.end(),
                              [&](std::size_t offset) { return offset + 1 != rarest && offset != rarest + 1; });
    // A needle of one byte is filtered on that byte alone.
    const std::size_t other = apart != offsets.end() ? *apart : offsets.size() > 1 ? offsets[1] : rarest;
    // Letters drawn evenly (names of random capitals) pass a filter on two
    // of them at one place in 676; a third, the rarest of the rest, cuts
    // that to one in 17,576.
    const auto rest = std::find_if(offsets.begin(), offsets.end(),
                                   [&](std::size_t offset) { return offset != rarest && offset != other; });
    filter_.offsets = {rarest, other, rest != offsets.end() ? *rest : other};
    for (std::size_t i = 0; i < filter_.offsets.size(); ++i) {
        const unsigned char wanted = wanted_[filter_.offsets[i]];
        filter_.masks[i] = fold_.sharedBits(wanted);
        filter_.wanted[i] = wanted & filter_.masks[i];
    }
    // Two such rare letters pass about once in 10,000 places or less; a
    // third would cost more in compares than it saves in candidates.
    constexpr int rareEnoughPair = 100;
    if (commonness(wanted_[rarest]) * commonness(wanted_[other]) <= rareEnoughPair) filter_.count = 2;
}

bool CaseBlindMatcher::matchesAt(const unsigned char* place) const {
    for (std::size_t i = 0; i < wanted_.size(); ++i) {
        if (fold_(place[i]) != wanted_[i]) return false;
    }
    return true;
}

std::size_t CaseBlindMatcher::firstMatchAmong(const unsigned char* bytes, std::size_t base,
                                              std::uint64_t candidates) const {
    for (; candidates != 0; candidates &= candidates - 1) {
        const std::size_t place = base + static_cast<std::size_t>(std::countr_zero(candidates));
        if (matchesAt(bytes + place)) return place;
    }
    return std::string_view::npos;
}

std::size_t CaseBlindMatcher::find(std::string_view text) const { return findTakingSteps<NoCursor>(text, nullptr); }

std::size_t CaseBlindMatcher::find(std::string_view text, LineEndSummary& summary, std::size_t takenEnd) const {
    return summary.looksInside() ? findSummarizing<true>(text, summary, takenEnd)
                                 : findSummarizing<false>(text, summary, takenEnd);
}

template <bool Inside>
std::size_t CaseBlindMatcher::findSummarizing(std::string_view text, LineEndSummary& summary,
                                              std::size_t takenEnd) const {
    const std::size_t from = summary.takenBytes();
    // Exact line ends look at the byte after a step, which must be the text's.
    const std::size_t stepsEnd = Inside ? std::min(takenEnd, text.empty() ? 0 : text.size() - 1) : takenEnd;
    Taking<LineEndSummary::Taker<Inside>> taking{summary.taker<Inside>(), stepsEnd};
    taking.cursor.returnBeforeText = from > 0 && text.data()[-1] == carriageReturn;
    const std::size_t found = findTakingSteps(text, &taking);
    summary.moveTo(taking.cursor);
    if (found == std::string_view::npos) {
        // What the steps did not take is taken from the bytes.
        const std::size_t taken = summary.takenBytes() - from;
        summary.takeNext(text.substr(taken, takenEnd - taken), takenEnd < text.size() && text[takenEnd] == lineFeed);
    }
    return found;
}

std::size_t CaseBlindMatcher::findBeforeLineFeed(std::string_view text, std::size_t& lineFeedAt) const {
    Taking<LineFeedSeek> seeking{{}, text.size()};
    std::size_t found = findTakingSteps(text, &seeking);
    lineFeedAt = seeking.cursor.lineFeedAt;
    // Stopped at the step of the LF: the places before it are left.
    if (seeking.stoppedAt != std::string_view::npos) return find(text.substr(0, lineFeedAt), seeking.stoppedAt);
    // Found in the blocks gone through, all before any LF.
    if (found != std::string_view::npos && found < seeking.takenTo) return found;
    // The bytes past the whole steps were not looked through for an LF.
    lineFeedAt = lineFeedFrom(text, seeking.takenTo);
    return found != std::string_view::npos && found < lineFeedAt ? found : std::string_view::npos;
}

template <typename Cursor>
std::size_t CaseBlindMatcher::findTakingSteps(std::string_view text, Taking<Cursor>* taking) const {
    const std::size_t length = wanted_.size();
    if (length == 0) return 0;
    if (length > text.size()) return std::string_view::npos;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t lastStart = text.size() - length;
    std::size_t start = 0;
#if defined(__x86_64__)
    // The wide steps go as far as whole steps go; narrower ones do the rest.
    const auto stopped = [&] { return taking != nullptr && taking->stoppedAt != std::string_view::npos; };
    if (width_ >= VectorWidth::avx512) {
        if (const std::size_t found = findAvx512(bytes, lastStart, start, taking); found != std::string_view::npos)
            return found;
        if (stopped()) return std::string_view::npos;
    }
    if (width_ >= VectorWidth::avx2) {
        if (const std::size_t found = findAvx2(bytes, lastStart, start, taking); found != std::string_view::npos)
            return found;
        if (stopped()) return std::string_view::npos;
    }
    if (width_ >= VectorWidth::sse2) return findToEnd<Sse2Bytes>(bytes, lastStart, start);
#endif
    for (; start <= lastStart; ++start) {
        if (matchesAt(bytes + start)) return start;
    }
    return std::string_view::npos;
}

#if defined(__x86_64__)
namespace {

// What a step takes of each block it reads while the filter's loads have
// the bytes in the cache; the block is bytes[at, at + 64). A cursor that can
// stop the steps says so once a step's blocks are all taken, with one branch
// for them.
template <typename Bytes, bool Inside>
void takeBlock(LineEndSummary::Taker<Inside>& taker, const unsigned char* bytes, std::size_t at) {
    const char* block = reinterpret_cast<const char*>(bytes + at);
    if constexpr (Inside) {
        taker.take(blockEndingBits<Bytes>(block, lineFeed, carriageReturn));
    } else {
        // One byte, not a compare of the block for CRs: a line longer than
        // any inside a block ends at its block's first LF.
        const std::uint64_t lineFeeds = blockEqualBits<Bytes>(block, lineFeed);
        const std::size_t first = at + static_cast<std::size_t>(std::countr_zero(lineFeeds));
        taker.take(lineFeeds, first != 0 ? bytes[first - 1] == static_cast<unsigned char>(carriageReturn)
                                         : taker.returnBeforeText);
    }
}

// Where it finds the LF comes from the block's place, not from a count kept
// in the cursor, which would go through memory at every step.
template <typename Bytes>
void takeBlock(LineFeedSeek& seek, const unsigned char* bytes, std::size_t at) {
    const std::uint64_t lineFeeds = blockEqualBits<Bytes>(reinterpret_cast<const char*>(bytes + at), lineFeed);
    if (lineFeeds != 0 && !seek.stops()) seek.lineFeedAt = at + static_cast<std::size_t>(std::countr_zero(lineFeeds));
}

}  // namespace

template <typename Bytes, typename Cursor>
std::size_t CaseBlindMatcher::findInPairs(const unsigned char* bytes, std::size_t lastStart, std::size_t& start,
                                          Taking<Cursor>* taking) const {
    if constexpr (!std::is_same_v<Cursor, NoCursor>) {
        if (taking != nullptr) {
            return filter_.count == 2 ? findInPairsOf<Bytes, 2, Cursor>(bytes, lastStart, start, taking)
                                      : findInPairsOf<Bytes, 3, Cursor>(bytes, lastStart, start, taking);
        }
    }
    return filter_.count == 2 ? findInPairsOf<Bytes, 2, NoCursor>(bytes, lastStart, start, nullptr)
                              : findInPairsOf<Bytes, 3, NoCursor>(bytes, lastStart, start, nullptr);
}

// Two vectors a step, one branch for both: a place passes the filter far
// less often than once a step. Taking a summary, the steps up to the
// taking's end compare their bytes for line ends too while the filter's
// loads have them in the cache. Each loop keeps little more than its place
// and its cursor, so that both stay in registers: a value kept in memory
// makes every step wait on the step before.
template <typename Bytes, std::size_t Count, typename Cursor>
std::size_t CaseBlindMatcher::findInPairsOf(const unsigned char* bytes, std::size_t lastStart, std::size_t& start,
                                            Taking<Cursor>* taking) const {
    constexpr bool takes = !std::is_same_v<Cursor, NoCursor>;
    constexpr std::size_t vector = Bytes::size;
    constexpr std::size_t step = 2 * vector;
    constexpr std::size_t block = LineEndSummary::blockSize;
    static_assert(!takes || step % block == 0);
    // In locals, out of memory (an entry's store could be any byte there).
    const ByteFilter filter = filter_;
    const auto firstInStep = [&](std::size_t place) {
        for (const std::size_t at : {place, place + vector}) {
            const std::size_t found = firstMatchAmong(bytes, at, Bytes::template passing<Count>(bytes + at, filter));
            if (found != std::string_view::npos) return found;
        }
        return std::string_view::npos;
    };
    // A step from `place` is whole while place < stepsEnd.
    const std::size_t stepsEnd = lastStart + 1 >= step ? lastStart + 2 - step : 0;
    std::size_t place = start;
    if constexpr (takes) {
        // Whole steps within the taking's end, in order; what is short of
        // one is taken after.
        const std::size_t takenEnd = std::min(stepsEnd, taking->end >= step ? taking->end - step + 1 : 0);
        Cursor cursor = taking->cursor;
        const std::size_t takenFrom = place;
        std::size_t found = std::string_view::npos;
        for (; place < takenEnd; place += step) {
            // Unrolled, so that the blocks' loads do not wait on each other
            // (bench/README.md has what a loop of its own cost).
#pragma GCC unroll 4
            for (std::size_t low = place; low < place + step; low += block) takeBlock<Bytes>(cursor, bytes, low);
            if constexpr (requires { cursor.stops(); }) {
                if (cursor.stops()) {
                    taking->stoppedAt = place;
                    break;
                }
            }
            if (!Bytes::template anyPassing<Count>(bytes + place, filter)) continue;
            found = firstInStep(place);
            if (found != std::string_view::npos) break;
        }
        taking->cursor = cursor;
        // A step that found took its blocks first.
        const std::size_t takenTo = found != std::string_view::npos ? place + step : place;
        if (takenTo > takenFrom) taking->takenTo = takenTo;
        start = place;
        if (found != std::string_view::npos || taking->stoppedAt != std::string_view::npos) return found;
    }
    for (; place < stepsEnd; place += step) {
        if (!Bytes::template anyPassing<Count>(bytes + place, filter)) continue;
        if (const std::size_t found = firstInStep(place); found != std::string_view::npos) return found;
    }
    start = place;
    return std::string_view::npos;
}

// Flattened, so that the compares are inlined where the wider instructions
// are allowed.
template <typename Cursor>
__attribute__((target("avx512f,avx512bw,bmi,bmi2,lzcnt"), flatten)) std::size_t CaseBlindMatcher::findAvx512(
    const unsigned char* bytes, std::size_t lastStart, std::size_t& start, Taking<Cursor>* taking) const {
    return findInPairs<Avx512Bytes>(bytes, lastStart, start, taking);
}

template <typename Cursor>
__attribute__((target("avx2,bmi,bmi2,lzcnt"), flatten)) std::size_t CaseBlindMatcher::findAvx2(
    const unsigned char* bytes, std::size_t lastStart, std::size_t& start, Taking<Cursor>* taking) const {
    return findInPairs<Avx2Bytes>(bytes, lastStart, start, taking);
}

// A vector a step to the last place: the last step is moved back to end at
// lastStart, and the places it shares with the one before are tested twice.
template <typename Bytes>
std::size_t CaseBlindMatcher::findToEnd(const unsigned char* bytes, std::size_t lastStart, std::size_t start) const {
    constexpr std::size_t vector = Bytes::size;
    if (lastStart < start + vector - 1) {
        for (; start <= lastStart; ++start) {
            if (matchesAt(bytes + start)) return start;
        }
        return std::string_view::npos;
    }
    const ByteFilter filter = filter_;
    const std::size_t finalStep = lastStart - (vector - 1);
    for (;; start += vector) {
        start = std::min(start, finalStep);
        const std::size_t found = firstMatchAmong(bytes, start, Bytes::passing(bytes + start, filter));
        if (found != std::string_view::npos) return found;
        if (start == finalStep) return std::string_view::npos;
    }
}
#endif

}  // namespace kelpin
