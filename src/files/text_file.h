#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "files/append_place.h"
#include "files/held_line.h"
#include "files/read_back.h"

namespace kelpin {

// Part of a line: up to the line's end, or as much as one read holds.
struct LinePiece {
    std::string_view text;
    bool endsLine;
};

// The bytes of one line to be written, given piece by piece, so that a long
// line is never held whole.
class LineBytes {
public:
    virtual void forEachPiece(const std::function<void(std::string_view)>& take) const = 0;

protected:
    ~LineBytes() = default;
};

// Lines for standard error once the terminal is restored: what a handle did
// to a file that no screen tells.
using EndNotes = std::vector<std::string>;

// How a reading handle gets the file's bytes: where it can, from a map of the
// file, else copied by read(2) as always for a file the system cannot map.
enum class ReadingWay { mapped, copied };

// One open handle on a text file or on the printer ("LPT1"). Every failing
// operation throws FileError. A default-constructed handle is not open.
class TextFile {
public:
    TextFile();
    ~TextFile();
    TextFile(TextFile&&) noexcept;
    TextFile& operator=(TextFile&&) noexcept;

    bool isOpen() const;
    // The name the handle was opened under, as messages give it.
    const std::string& name() const;

    // Flushes, forces written data to disk and releases the handle; the
    // handle is released even when that fails, and then it throws.
    void close();
    // Releases the handle without flushing and without ever throwing; for
    // clean-up after a failure, when nothing unwritten is left to lose.
    void closeQuietly() noexcept;

    // The next line, without its line end (CR LF or LF), held as HeldLine
    // tells. Throws past the end, and as confirmRead does; throws
    // Interrupted between two pieces once a signal has come to end the run.
    HeldLine readLine();
    // The next piece of a line: up to its end, or as much as the handle's
    // buffer holds. The view holds until the next operation on the handle;
    // its bytes count once confirmRead() has not thrown.
    LinePiece readPiece();
    // The bytes from position() on that the handle has already read from the
    // file, so that a caller can look through them in bulk. Reads nothing,
    // moves nothing. Holds until the next operation on the handle; its bytes
    // count once confirmRead() has not thrown.
    std::string_view bufferedAhead() const;
    // Consumes that many of the bytes buffered ahead, moving position().
    void skip(std::size_t count);
    // Keeps what is buffered ahead and reads more after it; false when the
    // file has no more. Needs room: what is buffered ahead must be shorter
    // than the buffer.
    bool readMore();
    // Gives the file's bytes from the 0-based offset start on, a piece at a
    // time, whatever has been read so far; throws Interrupted between two
    // pieces once a signal has come to end the run.
    void copyBytes(std::int64_t start, std::int64_t count, const std::function<void(std::string_view)>& take) const;
    // Returns: the bytes from the 0-based offset start up to end, as copyBytes gives them.
    std::string bytesBetween(std::int64_t start, std::int64_t end) const;
    // Returns: bytesBetween as a ReadRange, to read the file back from its end (read_back.h).
    ReadRange byteRanges() const;
    bool atEnd();
    // Throws FileError when bytes given out may not have been the file's:
    // the file was cut short under a map of it, or the disk did not give a
    // page of it. The views given so far, up to the end of what is buffered
    // ahead, are confirmed when this returns.
    void confirmRead();
    // The 1-based offset of the next byte to be read.
    std::int64_t position() const;
    // The file's current size in bytes.
    std::int64_t length();
    void rewind();

    // Appends the text and CR LF. The whole line reaches the file or, on
    // failure, none of it does; a line written to a file is on disk when
    // this returns.
    void writeLine(std::string_view text);
    // As writeLine, for a line read from source; what the line does not
    // hold is copied from there.
    void writeLine(const HeldLine& line, const TextFile& source);
    // An appending handle's file emptied in place to the header line (none
    // when it is empty), under the lock that appends take, so that a line
    // another run appends is either erased whole or follows.
    void emptyTo(std::string_view headerLine);
    // As writeLine, for lines of source in one append, each with its own
    // line end: all of them reach the file or none does. For lines of an
    // area of a disc: unless the last area heading in the file (a line that
    // begins with "path:", looked for a bounded way back from the end) is
    // heading, heading goes in first, in the same append; an empty heading
    // puts none in.
    void writeLinesUnder(std::string_view heading, std::span<const HeldLine> lines, const TextFile& source);

    struct Impl;

private:
    explicit TextFile(std::unique_ptr<Impl> impl);
    friend TextFile openForReading(const std::string& name, ReadingWay way);
    friend TextFile openForReading(UniqueFd file, const std::string& name);
    friend TextFile openForAppending(const AppendPlace& place, std::string_view headerLine, EndNotes* notes);
    friend TextFile openPrinter(const std::string& jobTitle, std::chrono::milliseconds stallLimit);

    std::unique_ptr<Impl> impl_;
};

// The device name that stands for the system's print spooler.
inline constexpr std::string_view printerDevice = "LPT1";
// How long the spooler may neither read nor end before the job has failed.
inline constexpr std::chrono::milliseconds spoolerStallLimit{30'000};

// Opens a regular file only, also through symbolic links.
TextFile openForReading(const std::string& name, ReadingWay way = ReadingWay::mapped);
// Reads a file already open (a list made in memory), called name in messages.
TextFile openForReading(UniqueFd file, const std::string& name);
// The file of a place where appends put it: in the user's data folder
// reached folder by folder as the appender does, so that a path longer than
// PATH_MAX reads as it is written.
TextFile openForReading(const AppendPlace& place);
// Creates an empty file when none exists. Other programs may append to the
// same file, or remove or replace it, at the same time: each line goes to the
// file the name names when it is written, and a file found empty then, or at
// the opening, gets headerLine first (none when it is empty). A symbolic
// link, a file of more than one hard link or a device is refused. The printer
// is not a file: see openPrinter. A last line without a line end is a tag
// that never finished: each append cuts it off first, and says so in notes.
TextFile openForAppending(const AppendPlace& place, std::string_view headerLine = {}, EndNotes* notes = nullptr);
// The file called name, beside: see placeForAppending for the other place.
inline TextFile openForAppending(const std::string& name, std::string_view headerLine = {}, EndNotes* notes = nullptr) {
    return openForAppending(AppendPlace{name, {}, {}, {}}, headerLine, notes);
}
// The printer "LPT1": a print job titled jobTitle, which the spooler command
// gets once the first line is written. Every wait for the command gives way
// to an interrupting signal (it is stopped, and Interrupted is thrown).
TextFile openPrinter(const std::string& jobTitle, std::chrono::milliseconds stallLimit = spoolerStallLimit);

}  // namespace kelpin
