#include "files/printer_pipe.h"

#include <utility>

#include "console/code_page.h"
#include "console/utf8.h"

namespace kelpin {

namespace {

// The text as the screen shows it, in UTF-8. Spoolers read plain text as
// UTF-8: raw code page bytes would print as other letters or swallow the
// rest of the line.
std::string printedText(std::string_view text) {
    std::string printed;
    printed.reserve(text.size() * 3 + 2);
    for (const char byte : text) appendUtf8(printed, glyphOf(static_cast<unsigned char>(byte)));
    return printed;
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

void PrinterPipe::writeLine(std::string_view text) { spooler().send(printedText(text) + "\r\n"); }

void PrinterPipe::writeLine(const LineBytes& line) {
    line.forEachPiece([this](std::string_view piece) { spooler().send(printedText(piece)); });
    spooler().send("\r\n");
}

SpoolerProcess& PrinterPipe::spooler() {
    if (!spooler_) spooler_.emplace(name_, jobTitle_, stallLimit_);
    return *spooler_;
}

}  // namespace kelpin
