#include "files/text_file.h"

#include <cerrno>

#include <unistd.h>

#include "files/file_appender.h"
#include "files/file_error.h"
#include "files/line_reader.h"
#include "files/path_resolver.h"
#include "files/posix_io.h"
#include "files/printer_pipe.h"
#include "files/text_file_impl.h"

namespace kelpin {

namespace {

TextFile::Impl& openHandle(const std::unique_ptr<TextFile::Impl>& impl) {
    if (!impl) throw FileError("no file is open on this handle");
    return *impl;
}

}  // namespace

TextFile::TextFile() = default;
TextFile::TextFile(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Destroying the Impl releases it quietly.
TextFile::~TextFile() = default;
TextFile::TextFile(TextFile&&) noexcept = default;
TextFile& TextFile::operator=(TextFile&&) noexcept = default;

bool TextFile::isOpen() const { return impl_ != nullptr; }

void TextFile::close() {
    // Taken out first, so the handle counts as released even when closing fails.
    const std::unique_ptr<Impl> impl = std::move(impl_);
    openHandle(impl).close();
}

void TextFile::closeQuietly() noexcept {
    if (impl_) impl_->closeQuietly();
    impl_.reset();
}

std::string TextFile::readLine() { return openHandle(impl_).readLine(); }
std::string_view TextFile::readLineView() { return openHandle(impl_).readLineView(); }
std::string_view TextFile::bufferedAhead() const { return openHandle(impl_).bufferedAhead(); }
bool TextFile::atEnd() { return openHandle(impl_).atEnd(); }
std::int64_t TextFile::position() const { return openHandle(impl_).position(); }
std::int64_t TextFile::length() { return openHandle(impl_).length(); }
void TextFile::rewind() { openHandle(impl_).rewind(); }
void TextFile::writeLine(std::string_view text) { openHandle(impl_).writeLine(text); }

TextFile openForReading(const std::string& name) {
    if (name == printerDevice) throw FileError(name + ": the printer cannot be read");
    UniqueFd fd = openRegularFileForReading(resolvePath(name), name);
    return TextFile(std::make_unique<LineReader>(std::move(fd), name));
}

TextFile openForAppending(const std::string& name, std::string_view headerLine) {
    if (name == printerDevice) return TextFile(std::make_unique<PrinterPipe>(name));
    return TextFile(std::make_unique<FileAppender>(name, std::string(headerLine)));
}

void removeFile(const std::string& name) {
    if (name == printerDevice) throw FileError(name + ": the printer cannot be removed");
    if (::unlink(resolvePath(name).c_str()) != 0) throw fileError(name, errno);
}

}  // namespace kelpin
