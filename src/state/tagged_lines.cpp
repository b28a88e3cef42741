/*
 * Reads a tag file's finished lines, past a leading header line, up to the last line feed found at
 * opening.
 */
#include "state/tagged_lines.h"

#include "files/read_back.h"
#include "state/tag_file_rules.h"

namespace kelpin {

TaggedLines::TaggedLines(const std::string& name) : file_(openForReading(name)) {
    // Lines without their line end are a tag left unfinished.
    finishedEnd_ = afterLastLineFeed(file_.byteRanges(), file_.length());
    if (atEnd()) return;
    if (!isHeaderLine(file_.readLine().text)) file_.rewind();
}

// position() counts from 1 and finishedEnd_ from 0, hence the 1 taken off.
bool TaggedLines::atEnd() { return file_.position() - 1 >= finishedEnd_; }

LinePiece TaggedLines::readPiece() {
    const LinePiece piece = file_.readPiece();
    file_.confirmRead();
    return piece;
}

HeldLine TaggedLines::readLine() { return file_.readLine(); }

}  // namespace kelpin
