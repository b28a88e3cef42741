#include "search/short_line_watch.h"

#include "files/line_format.h"
#include "search/vector_bytes.h"

namespace kelpin {

void ShortLineWatch::start(std::size_t length) {
    length_ = length;
    // Line ends widened by w cover w + 1 bytes; each widening at most
    // doubles that.
    unsigned widens[4];
    std::size_t covers = 1;
    for (unsigned& widen : widens) {
        widen = static_cast<unsigned>(std::min(covers, length - covers));
        covers += widen;
    }
    cursor_ = {widens[0], widens[1], widens[2], widens[3], ~std::uint64_t{0} >> (length - 1), 0, 0, 0, 0};
}

void ShortLineWatch::watchNext(std::string_view bytes, bool lineFeedAfter) {
    Cursor at = cursor_;
    for (std::size_t low = 0; low < bytes.size(); low += blockSize) {
        const std::size_t count = std::min(blockSize, bytes.size() - low);
        const char* block = bytes.data() + low;
        const bool lineFeedAbove = low + count < bytes.size() ? block[count] == lineFeed : lineFeedAfter;
        std::uint64_t lineEnds =
            endsOfLines(someEqualBits<PlainBytes>(block, count, lineFeed),
                        someEqualBits<PlainBytes>(block, count, carriageReturn), lineFeedAbove, count);
        // Past a short block's end nothing is watched: as if all ends.
        if (count < blockSize) lineEnds |= ~std::uint64_t{0} << count;
        at.watch(lineEnds);
    }
    at.watched = cursor_.watched + bytes.size();
    moveTo(at);
}

}  // namespace kelpin
