#pragma once

#include <string>
#include <string_view>

#include <sys/types.h>

#include "files/posix_io.h"
#include "files/text_file_impl.h"

namespace kelpin {

// The printer: the spooler command `lp -s`, found on PATH and run without a
// shell, reading the printed lines from a pipe. Its own output is discarded.
class PrinterPipe final : public TextFile::Impl {
public:
    // Starts the command; SIGPIPE is ignored from then on, so a command that
    // stops reading makes writes fail instead of ending the program.
    explicit PrinterPipe(std::string name);
    ~PrinterPipe() override;

    // Ends the input and waits for the command; anything but exit status 0
    // is a failure.
    void close() override;
    // Ends the input and stops the command, abandoning the print job.
    void closeQuietly() noexcept override;

    void writeLine(std::string_view text) override;
    void writeLine(const LineBytes& line) override;

private:
    void writeBytes(std::string_view bytes);

    UniqueFd pipe_;
    pid_t child_ = -1;
};

}  // namespace kelpin
