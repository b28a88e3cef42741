#include "search/line_end_summary.h"

#include "files/line_format.h"
#include "search/vector_bytes.h"

namespace kelpin {

void LineEndSummary::start(std::size_t bytes, std::size_t shortest) {
    taken_ = 0;
    sinceLineEnd_ = 0;
    shortest_ = shortest;
    inside_ = shortest <= longestLookedInside;
    // Line ends widened by w cover w + 1 bytes; each widening at most
    // doubles that.
    std::size_t covers = 1;
    for (unsigned& widen : widens_) {
        widen = static_cast<unsigned>(inside_ ? std::min(covers, shortest - covers) : 0);
        covers += widen;
    }
    fitting_ = inside_ ? ~std::uint64_t{0} >> (shortest - 1) : 0;
    // Looking inside, the taker writes only the entries that are not 0;
    // entries none wrote since they were set to 0 are 0 still, and so are
    // those a resize adds.
    const std::size_t blocks = (bytes + blockSize - 1) / blockSize;
    if (inside_ && !allZero_) {
        entries_.assign(blocks, 0);
    } else {
        entries_.resize(blocks);
    }
    allZero_ = inside_;
}

void LineEndSummary::takeNext(std::string_view bytes, bool lineFeedAfter) {
    if (inside_) {
        takeNext(taker<true>(), bytes, lineFeedAfter);
    } else {
        takeNext(taker<false>(), bytes, lineFeedAfter);
    }
}

template <bool Inside>
void LineEndSummary::takeNext(Taker<Inside> at, std::string_view bytes, bool lineFeedAfter) {
    for (std::size_t low = 0; low < bytes.size(); low += blockSize) {
        const std::size_t count = std::min(blockSize, bytes.size() - low);
        const char* block = bytes.data() + low;
        const std::uint64_t lineFeeds = someEqualBits<PlainBytes>(block, count, lineFeed);
        if constexpr (!Inside) {
            // The byte before a first LF at the text's start is none of it; before
            // a later piece's first byte it is the last of the piece before, which
            // lies right before it in the same view.
            const char* firstLineFeed = block + std::countr_zero(lineFeeds);
            const bool textStart = taken_ == 0 && firstLineFeed == bytes.data();
            at.take(lineFeeds, lineFeeds != 0 && !textStart && firstLineFeed[-1] == carriageReturn);
            continue;
        }
        const bool lineFeedAbove = low + count < bytes.size() ? block[count] == lineFeed : lineFeedAfter;
        at.take(endsOfLines(lineFeeds, someEqualBits<PlainBytes>(block, count, carriageReturn), lineFeedAbove, count));
    }
    moveTo(at);
}

}  // namespace kelpin
