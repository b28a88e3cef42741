#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "files/posix_io.h"
#include "files/text_file_impl.h"

namespace kelpin {

// Appends CR LF lines to a regular file opened with O_APPEND.
class FileAppender final : public TextFile::Impl {
public:
    FileAppender(UniqueFd fd, std::string name);

    // Forces the data to disk, then releases the descriptor.
    void close() override;
    void closeQuietly() noexcept override;

    // The size seen at opening plus what this handle has written since.
    std::int64_t length() override { return size_; }
    // One write of the whole line; a line that fails part-way is cut off
    // again, so the next line never runs into half of it.
    void writeLine(std::string_view text) override;
    // A long line, written piece by piece and cut off again as a whole when
    // any piece fails.
    void writeLine(const LineBytes& line) override;

private:
    // Cuts the file back to the size before the line and throws.
    [[noreturn]] void failLine(WriteOutcome outcome);

    UniqueFd fd_;
    std::int64_t size_;
};

}  // namespace kelpin
