#include "search/long_line_notes.h"

#include "files/line_format.h"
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
    // The text's last block may be short: as if no LF came after it.
    for (std::size_t low = 0; low < bytes.size(); low += blockSize) {
        const std::size_t count = std::min(blockSize, bytes.size() - low);
        at.note(someEqualBits<PlainBytes>(bytes.data() + low, count, lineFeed));
    }
    moveTo(at);
}

}  // namespace kelpin
