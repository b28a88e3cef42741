#include "files/printer_pipe.h"

#include <utility>

#include "console/cp437.h"
#include "console/utf8.h"

namespace kelpin {

namespace {

// The line as the screen shows it, in UTF-8, and the line end. Spoolers read
// plain text as UTF-8: raw code page 437 bytes would print as other letters
// or swallow the rest of the line.
std::string printedLine(std::string_view text) {
    std::string line;
    line.reserve(text.size() * 3 + 2);
    for (const char byte : text) appendUtf8(line, cp437Glyph(static_cast<unsigned char>(byte)));
    line += "\r\n";
    return line;
}

}  // namespace

PrinterPipe::PrinterPipe(std::string name, std::string jobTitle, std::chrono::milliseconds stallLimit)
    : Impl(std::move(name)), jobTitle_(std::move(jobTitle)), stallLimit_(stallLimit) {}

void PrinterPipe::close() {
    if (spooler_) spooler_->finish();
}

void PrinterPipe::closeQuietly() noexcept {
    if (spooler_) spooler_->stop();
}

void PrinterPipe::writeLine(std::string_view text) {
    if (!spooler_) spooler_.emplace(name_, jobTitle_, stallLimit_);
    spooler_->send(printedLine(text));
}

}  // namespace kelpin
