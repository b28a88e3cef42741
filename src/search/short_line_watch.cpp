#include "search/short_line_watch.h"

#include "files/line_format.h"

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
        // Past a short block's end nothing is watched: as if all ends.
        std::uint64_t lineEnds = count == blockSize ? 0 : ~std::uint64_t{0} << count;
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t index = low + i;
            const bool lineFeedNext = index + 1 < bytes.size() ? bytes[index + 1] == lineFeed : lineFeedAfter;
            if (bytes[index] == lineFeed || (bytes[index] == carriageReturn && lineFeedNext)) {
                lineEnds |= std::uint64_t{1} << i;
            }
        }
        at.watch(lineEnds);
    }
    at.watched = cursor_.watched + bytes.size();
    moveTo(at);
}

}  // namespace kelpin
