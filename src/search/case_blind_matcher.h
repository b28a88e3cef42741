#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "search/case_fold.h"
#include "search/line_end_summary.h"
#include "search/vector_bytes.h"
#include "search/vector_width.h"

namespace kelpin {

// Tests texts for one needle without regard to case: a byte matches every
// byte of the same fold (case_fold.h; a to z as A to Z, and with the code
// page's letters the pairs beyond ASCII), every other byte only itself. The
// needle is folded once and no text is ever copied or folded: a filter on three of the
// needle's rarest bytes (two, where they are rare enough) checks 128 places a
// step (AVX-512), 64 (AVX2) or 16 (SSE2), the widest the processor has, and
// only the places that pass it are compared in full.
class CaseBlindMatcher {
public:
    explicit CaseBlindMatcher(std::string_view needle, VectorWidth width = widestVectorWidth(),
                              const CaseFold& fold = CaseFold());

    bool occursIn(std::string_view text) const { return find(text) != std::string_view::npos; }
    // Returns: where the needle first occurs in the text, or npos.
    std::size_t find(std::string_view text) const;
    // The same, taking text[0, takenEnd) into the summary on the way: all
    // of it where it finds nothing, else some.
    // Requires: the summary stands where the text begins, what it took
    // lying just before the text in memory; takenEnd is a whole number of
    // blocks or the text's end.
    std::size_t find(std::string_view text, LineEndSummary& summary, std::size_t takenEnd) const;
    // The first find before the text's first LF, the LF looked for as the
    // matcher reads the bytes (a long line would otherwise be read twice).
    // Returns: the find, or npos; in lineFeedAt, where that LF is, npos
    // where the text has none, or npos where the needle came first and the
    // LF was not looked for past it.
    std::size_t findBeforeLineFeed(std::string_view text, std::size_t& lineFeedAt) const;
    // Where it first occurs at or after `from`, as an index into the text.
    std::size_t find(std::string_view text, std::size_t from) const {
        const std::size_t found = find(text.substr(from));
        return found == std::string_view::npos ? found : from + found;
    }

private:
    bool matchesAt(const unsigned char* place) const;
    // Of the places base + i for each bit i set in `candidates`, the first
    // where the needle is; npos for none.
    std::size_t firstMatchAmong(const unsigned char* bytes, std::size_t base, std::uint64_t candidates) const;
    // What the wide steps take of the blocks they go through as they read
    // them (a line-end summary, where an LF is), up to `end`; with NoCursor,
    // nothing. A cursor may stop the steps at a step, whose place
    // is then `stoppedAt`.
    struct NoCursor {};
    template <bool Inside>
    std::size_t findSummarizing(std::string_view text, LineEndSummary& summary, std::size_t takenEnd) const;
    template <typename Cursor>
    struct Taking {
        Cursor cursor;
        std::size_t end;
        std::size_t stoppedAt = std::string_view::npos;
        // Where the steps that took blocks ended: the blocks before it were
        // all taken.
        std::size_t takenTo = 0;
    };

    // find, where with `taking` the wide steps take what it asks of the
    // blocks they go through.
    template <typename Cursor>
    std::size_t findTakingSteps(std::string_view text, Taking<Cursor>* taking) const;
    // Each tests places from `start` on while two vectors of the width are
    // left, one branch for both, and leaves `start` at the first place not
    // tested (vector_bytes.h has the widths); with `taking`, it takes what
    // that asks of the blocks it goes through.
    template <typename Bytes, typename Cursor>
    std::size_t findInPairs(const unsigned char* bytes, std::size_t lastStart, std::size_t& start,
                            Taking<Cursor>* taking) const;
    // The same, testing the filter's first Count offsets.
    template <typename Bytes, std::size_t Count, typename Cursor>
    std::size_t findInPairsOf(const unsigned char* bytes, std::size_t lastStart, std::size_t& start,
                              Taking<Cursor>* taking) const;
    template <typename Cursor>
    std::size_t findAvx512(const unsigned char* bytes, std::size_t lastStart, std::size_t& start,
                           Taking<Cursor>* taking) const;
    template <typename Cursor>
    std::size_t findAvx2(const unsigned char* bytes, std::size_t lastStart, std::size_t& start,
                         Taking<Cursor>* taking) const;
    // Tests every place left, a vector at a time.
    template <typename Bytes>
    std::size_t findToEnd(const unsigned char* bytes, std::size_t lastStart, std::size_t start) const;

    VectorWidth width_;

    CaseFold fold_;
    // Per needle byte: what a text byte's fold must equal.
    std::vector<unsigned char> wanted_;
    // The filter's offsets: the two rarest bytes not side by side, and the
    // rarest of the rest; repeated for a shorter needle. The wide steps test
    // only the first two where they are rare. Each offset's mask keeps the
    // bits that all the bytes of its fold share, so it passes every one of
    // them (and, for a pair beyond ASCII that differs in more than one bit, a
    // few other bytes, which the full compare turns down).
    ByteFilter filter_{};
};

}  // namespace kelpin
