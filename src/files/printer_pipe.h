#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "files/spooler_process.h"
#include "files/text_file_impl.h"

namespace kelpin {

// The printer: a print job on the system's spooler, titled as asked. The
// paper shows what the screen shows: each byte of a line goes out as its
// glyph in the code page in use, in UTF-8, and each line ends with CR LF. The spooler
// command starts with the first line, so a job without lines starts none.
class PrinterPipe final : public TextFile::Impl {
public:
    PrinterPipe(std::string name, std::string jobTitle, std::chrono::milliseconds stallLimit);

    // Hands the job to the spooler and waits for the command to end; anything
    // but its exit status 0 is a failure.
    void close() override;
    // Stops the command, abandoning the print job.
    void closeQuietly() noexcept override;

    void writeLine(std::string_view text) override;
    // A long line, piece by piece.
    void writeLine(const LineBytes& line) override;

private:
    // Started at the first line written.
    SpoolerProcess& spooler();

    const std::string jobTitle_;
    const std::chrono::milliseconds stallLimit_;
    std::optional<SpoolerProcess> spooler_;
};

}  // namespace kelpin
