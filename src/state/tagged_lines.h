#pragma once

#include <cstdint>
#include <string>

#include "files/text_file.h"

namespace kelpin {

// The tagged lines of a tag file, for the commands that read them outside the
// screens: every line after the header line that its writer finished. Bytes
// after the last line end are a tag still being written, or one that a run
// ended mid-copy left for the next append to cut back: no tagged line.
class TaggedLines {
public:
    // Opens the tag file; throws FileError.
    explicit TaggedLines(const std::string& name);

    bool atEnd();
    // The next piece of the current line, its bytes confirmed.
    LinePiece readPiece();
    HeldLine readLine();
    // The file a long line's rest is copied from.
    const TextFile& file() const { return file_; }

private:
    TextFile file_;
    // The 0-based offset after the last line end.
    std::int64_t finishedEnd_ = 0;
};

}  // namespace kelpin
