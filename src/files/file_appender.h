#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <fcntl.h>

#include "files/append_place.h"
#include "files/file_lock.h"
#include "files/posix_io.h"
#include "files/read_back.h"
#include "files/text_file_impl.h"

namespace kelpin {

// The note on an unfinished tag of that many bytes cut off the file's end.
std::string unfinishedTagNote(std::string_view name, std::int64_t bytes);

// Appends CR LF lines to the file a name names, a file that other programs
// may append to, remove or replace at the same time. Each line is appended
// under an exclusive lock to the file the name names at that moment, and is
// on disk before writeLine returns. A signal that ends the run stops a line
// being written, which is cut back, and throws Interrupted.
class FileAppender final : public TextFile::Impl {
public:
    // Opens the file (made when missing); a file found empty, now or before
    // a later line, gets headerLine first unless it is empty. SIGXFSZ is
    // ignored from then on, so a file size limit fails a write instead of
    // ending the program.
    // A last line without a line end, a tag that never finished, is cut off
    // before each append, and said in notes (when given).
    FileAppender(AppendPlace place, std::string headerLine, EndNotes* notes);

    void close() override;
    void closeQuietly() noexcept override;

    // The size of the file this handle last wrote to.
    std::int64_t length() override;
    // The whole line reaches the file or none of it does: a write that fails
    // part-way is cut back by what it added, never by another writer's lines.
    void writeLine(std::string_view text) override;
    // A long line, piece by piece, under the one lock and cut back whole.
    void writeLine(const LineBytes& line) override;
    // Under the lock, in place: another run appending to the same file
    // finishes its line before, or appends after the header.
    void emptyTo(std::string_view headerLine) override;
    // The heading is decided under the same lock as the lines it goes with.
    void writeLinesUnder(std::string_view heading, const LineBytes& lines) override;

private:
    // Where the file is to be looked for now: a path relative to a folder.
    struct Located {
        UniqueFd folder;  // not open: the working directory
        std::string path;
        int at() const { return folder.valid() ? folder.get() : AT_FDCWD; }
    };
    Located locate() const;
    // Locks the file the name names, opening the name again when the held
    // file was removed, renamed or replaced.
    FileLock lockNamedFile();
    // The file's bytes by range, fewer where it was cut meanwhile.
    ReadRange byteRanges() const;
    // The size of the file of that size up to its last line end.
    std::int64_t finishedLength(std::int64_t size) const;
    // Requires: size is a line start.
    // Returns: the last area heading of the file's first size bytes, looked
    // for in its last headingLookBack bytes only; empty when there is none.
    std::string lastHeading(std::int64_t size) const;
    // Under the lock: the header into an empty file, the heading unless it
    // is the file's last, then lines.
    void append(const LineBytes& lines, std::string_view heading = {});

    const AppendPlace place_;
    const std::string headerLine_;
    EndNotes* const notes_;
    UniqueFd fd_;
};

}  // namespace kelpin
