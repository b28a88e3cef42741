#include "search/line_end_summary.h"

#include "files/line_format.h"
#include "search/vector_bytes.h"

namespace kelpin {

void LineEndSummary::start(std::size_t bytes, std::size_t shortest) {
    entries_.resize((bytes + blockSize - 1) / blockSize);
    taken_ = 0;
    sinceLineEnd_ = 0;
    returnAtTop_ = 0;
    shortest_ = shortest;
    // Line ends widened by w cover w + 1 bytes; each widening at most
    // doubles that.
    std::size_t covers = 1;
    for (unsigned& widen : widens_) {
        widen = static_cast<unsigned>(std::min(covers, shortest > covers ? shortest - covers : 0));
        covers += widen;
    }
    inside_ = shortest <= longestInside ? ~std::uint64_t{0} : 0;
}

void LineEndSummary::moveTo(const Taker& taker) {
    taken_ = static_cast<std::size_t>(taker.next - entries_.data());
    sinceLineEnd_ = taker.sinceLineEnd;
    returnAtTop_ = taker.returnAtTop;
}

void LineEndSummary::takeNext(std::string_view bytes) {
    Taker at = taker();
    // A last short block ends no line whose LF comes after it.
    for (std::size_t low = 0; low < bytes.size(); low += blockSize) {
        const std::size_t count = std::min(blockSize, bytes.size() - low);
        const char* block = bytes.data() + low;
        at.take(someEqualBits<PlainBytes>(block, count, lineFeed), someEqualBits<PlainBytes>(block, count, carriageReturn));
    }
    moveTo(at);
}

}  // namespace kelpin
