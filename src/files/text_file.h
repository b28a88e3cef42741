#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace kelpin {

// One open handle on a text file or on the printer ("LPT1"). Every failing
// operation throws FileError. A default-constructed handle is not open.
class TextFile {
public:
    TextFile();
    ~TextFile();
    TextFile(TextFile&&) noexcept;
    TextFile& operator=(TextFile&&) noexcept;

    bool isOpen() const;

    // Flushes, forces written data to disk and releases the handle; the
    // handle is released even when that fails, and then it throws.
    void close();
    // Releases the handle without flushing and without ever throwing; for
    // clean-up after a failure, when nothing unwritten is left to lose.
    void closeQuietly() noexcept;

    // The next line without its line end (CR LF or LF). A line longer than
    // maxLineLength comes back in pieces of that size. Throws past the end.
    std::string readLine();
    // As readLine, without a copy: the view points into the handle's buffer
    // and holds until the next operation on the handle.
    std::string_view readLineView();
    // The bytes from position() on that the handle has already read from the
    // file, so that a caller can look ahead in bulk. Reads nothing, moves
    // nothing: a view from readLineView stays valid. Holds until the next
    // operation on the handle.
    std::string_view bufferedAhead() const;
    bool atEnd();
    // The 1-based offset of the next byte to be read.
    std::int64_t position() const;
    // The file's current size in bytes.
    std::int64_t length();
    void rewind();

    // Appends the text and CR LF. The whole line reaches the file or, on
    // failure, none of it does; a line written to a file is on disk when
    // this returns.
    void writeLine(std::string_view text);

    static constexpr std::size_t maxLineLength = 64 * 1024;

    struct Impl;

private:
    explicit TextFile(std::unique_ptr<Impl> impl);
    friend TextFile openForReading(const std::string& name);
    friend TextFile openForAppending(const std::string& name, std::string_view headerLine);

    std::unique_ptr<Impl> impl_;
};

// The device name that stands for the system's print spooler.
inline constexpr std::string_view printerDevice = "LPT1";

// Opens a regular file only, also through symbolic links.
TextFile openForReading(const std::string& name);
// Creates an empty file when none exists. Other programs may append to the
// same file, or remove or replace it, at the same time: each line goes to the
// file the name names when it is written, and a file found empty then, or at
// the opening, gets headerLine first (none when it is empty). A symbolic
// link, a file of more than one hard link or a device is refused. "LPT1"
// starts the print spooler.
TextFile openForAppending(const std::string& name, std::string_view headerLine = {});
void removeFile(const std::string& name);

}  // namespace kelpin
