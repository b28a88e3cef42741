#include "search/long_line_notes.h"

#include "search/vector_bytes.h"

namespace kelpin {

void LongLineNotes::start(std::size_t bytes) {
    notes_.resize((bytes + blockSize - 1) / blockSize);
    noted_ = 0;
    sinceLineFeed_ = 0;
}

void LongLineNotes::moveTo(Cursor cursor) {
    noted_ = static_cast<std::size_t>(cursor.next - notes_.data());
    sinceLineFeed_ = cursor.sinceLineFeed;
}

void LongLineNotes::noteNext(std::string_view bytes) {
    Cursor at = cursor();
    std::size_t low = 0;
    for (; low + blockSize <= bytes.size(); low += blockSize) {
        at.note(blockEqualBits<PlainBytes>(bytes.data() + low, lineFeed), bytes.data() + low);
    }
    if (low < bytes.size()) {
        // The text's last block, short: as if no LF came after it.
        std::uint64_t lineFeeds = 0;
        for (std::size_t i = low; i < bytes.size(); ++i) lineFeeds |= std::uint64_t{bytes[i] == lineFeed} << (i - low);
        at.note(lineFeeds, bytes.data() + low);
    }
    moveTo(at);
}

}  // namespace kelpin
