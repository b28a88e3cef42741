#include "state/tagged_lines.h"

#include <algorithm>

#include "files/line_format.h"
#include "state/tag_file_rules.h"

namespace kelpin {

namespace {

// Where the file's lines that have their line end end: after its last LF,
// looked for from the end a block at a time; 0 for none.
std::int64_t afterLastLineFeed(TextFile& file) {
    constexpr std::int64_t block = 64 * 1024;
    for (std::int64_t end = file.length(); end > 0;) {
        const std::int64_t start = std::max<std::int64_t>(0, end - block);
        std::string bytes;
        file.copyBytes(start, end - start, [&](std::string_view piece) { bytes += piece; });
        if (const std::size_t at = lastLineFeedBefore(bytes, bytes.size()); at != std::string::npos) {
            return start + static_cast<std::int64_t>(at) + 1;
        }
        end = start;
    }
    return 0;
}

}  // namespace

TaggedLines::TaggedLines(const std::string& name) : file_(openForReading(name)) {
    finishedEnd_ = afterLastLineFeed(file_);
    if (atEnd()) return;
    if (!isHeaderLine(file_.readLine().text)) file_.rewind();
}

bool TaggedLines::atEnd() { return file_.position() - 1 >= finishedEnd_; }

LinePiece TaggedLines::readPiece() {
    const LinePiece piece = file_.readPiece();
    file_.confirmRead();
    return piece;
}

HeldLine TaggedLines::readLine() { return file_.readLine(); }

}  // namespace kelpin
