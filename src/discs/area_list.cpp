/*
 * Gathers the file lists of a disc into one sealed file in memory, with the headings that tell
 * which folder each stretch belongs to. readAreaList() first copies the best list of each folder
 * into a file of candidates, then writes the result: the root's list alone if it already holds
 * headings, otherwise each folder's list under a heading made for it. readCompressedList() unpacks
 * a single list into the same kind of file and leaves the headings empty. Heading offsets count
 * from the start of the finished file, and headingOver() searches them by position.
 */
#include "discs/area_list.h"

#include <algorithm>
#include <cerrno>
#include <map>
#include <memory>
#include <optional>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include "discs/archive_reader.h"
#include "discs/disc_limits.h"
#include "discs/list_names.h"
#include "files/area_heading.h"
#include "files/file_error.h"
#include "files/line_format.h"

namespace kelpin {

namespace {

// A file in memory that grows as it is written, then sealed for reading.
class MemoryFile {
public:
    explicit MemoryFile(const std::string& name) : name_(name) {
        // Without MFD_ALLOW_SEALING the file could take no seals, and sealed() would fail.
        fd_ = UniqueFd(::memfd_create("kelpin-areas", MFD_CLOEXEC | MFD_ALLOW_SEALING));
        if (!fd_.valid()) throw fileError(name_, errno);
    }

    std::int64_t size() const { return size_; }

    // Gathered a block at a time: a disc's lists are many and small.
    void append(std::string_view bytes) {
        // Bytes still in pending_ count too, so size() is the offset at which the next append will
        // land, flushed or not.
        size_ += static_cast<std::int64_t>(bytes.size());
        if (size_ > disc_limit::areaListBytes) throw FileError(name_, "its lists together pass 1 GiB");
        // What is pending goes out first to keep the order. With 200 KiB pending and 100 KiB
        // arriving, the 200 are written and the 100 are held; a piece of 256 KiB or more skips the
        // buffer.
        if (pending_.size() + bytes.size() > block) flush();
        if (bytes.size() >= block) {
            write(bytes);
        } else {
            pending_.append(bytes);
        }
    }

    // Gives count bytes from offset on, a block at a time. A block read is
    // kept: the areas' lists lie mostly in the order they are asked for.
    void copyOut(std::int64_t offset, std::int64_t count, const std::function<void(std::string_view)>& take) {
        // The reads below go to the file itself and would miss bytes still pending.
        flush();
        if (!buffer_) buffer_.reset(new char[block]);
        while (count > 0) {
            // Bytes already written never change, so a kept block stays good across appends. With
            // bytes 0 to 262,143 kept, a request for 100,000 at 200,000 takes 62,144 from the
            // buffer and reads again at 262,144 for the other 37,856.
            if (offset < bufferStart_ || offset >= bufferStart_ + bufferBytes_) {
                const ssize_t got = ::pread(fd_.get(), buffer_.get(), block, offset);
                if (got < 0 && errno == EINTR) continue;
                // An end of file before count is reached means the range was not all there, and is
                // reported as EIO.
                if (got <= 0) throw fileError(name_, got < 0 ? errno : EIO);
                bufferStart_ = offset;
                bufferBytes_ = got;
            }
            const std::int64_t from = offset - bufferStart_;
            const std::int64_t given = std::min(count, bufferBytes_ - from);
            take({buffer_.get() + from, static_cast<std::size_t>(given)});
            offset += given;
            count -= given;
        }
    }

    UniqueFd sealed() && {
        flush();
        if (::fcntl(fd_.get(), F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0) {
            throw fileError(name_, errno);
        }
        return std::move(fd_);
    }

private:
    static constexpr std::size_t block = 256 * 1024;

    void write(std::string_view bytes) {
        if (const WriteOutcome outcome = writeAll(fd_.get(), bytes); outcome.error != 0) {
            throw fileError(name_, outcome.error);
        }
    }
    void flush() {
        write(pending_);
        pending_.clear();
    }

    // A reference, so the string given to the constructor must outlive this object.
    const std::string& name_;
    UniqueFd fd_;
    std::int64_t size_ = 0;
    std::string pending_;
    std::unique_ptr<char[]> buffer_;
    // Where the block in buffer_ starts in the file, and its bytes.
    std::int64_t bufferStart_ = 0;
    std::int64_t bufferBytes_ = 0;
};

// The best list of one folder, kept in the file of candidates.
struct Candidate {
    // The lower number wins.
    int preference;
    std::int64_t offset;
    std::int64_t length;
};

// Orders paths folder by folder, so the root (no folders) comes first and a folder comes before
// those inside it. Paths that namedBefore() does not tell apart share one entry in the map.
struct AreaOrder {
    bool operator()(const std::vector<std::string>& a, const std::vector<std::string>& b) const {
        return std::lexicographical_compare(
            a.begin(), a.end(), b.begin(), b.end(),
            [](const std::string& x, const std::string& y) { return namedBefore(x, y); });
    }
};

// Writes a list into the list of areas so that what follows starts a line:
// a Ctrl-Z that ended the list is dropped, and a last line gets its end.
class ListWriter {
public:
    explicit ListWriter(MemoryFile& out) : out_(out) {}
    // The last byte is held back until it is known not to be the list's last.
    void take(std::string_view block) {
        if (block.empty()) return;
        if (held_) write(std::string_view(&*held_, 1));
        held_ = block.back();
        write(block.substr(0, block.size() - 1));
    }
    void finish() {
        // For a list "AB" and a Ctrl-Z, take() has written "AB" and held the Ctrl-Z; it is dropped
        // here, and as B is no line feed, a line end follows. An empty list adds nothing.
        if (held_ && *held_ != eofMarker) write(std::string_view(&*held_, 1));
        if (last_ && *last_ != lineFeed) out_.append("\r\n");
    }

private:
    void write(std::string_view bytes) {
        if (bytes.empty()) return;
        out_.append(bytes);
        last_ = bytes.back();
    }

    MemoryFile& out_;
    std::optional<char> held_;
    std::optional<char> last_;
};

// The headings of a master list of count bytes at offset: each line that
// begins with "path:", where it starts counted from offset.
std::vector<AreaHeading> headingsIn(MemoryFile& file, std::int64_t offset, std::int64_t count) {
    std::vector<AreaHeading> headings;
    std::string line;
    std::int64_t lineStart = 0;
    std::int64_t at = 0;
    auto endLine = [&] {
        if (!line.empty() && line.back() == carriageReturn) line.pop_back();
        if (isAreaHeading(line)) headings.push_back({lineStart, line});
        line.clear();
    };
    file.copyOut(offset, count, [&](std::string_view block) {
        for (const char c : block) {
            // Counts bytes left out of an overlong line too, so that the next lineStart stays
            // exact. Only the first 4096 bytes of a line are kept, which bounds the memory a list
            // without line feeds can take.
            ++at;
            if (c == lineFeed) {
                endLine();
                lineStart = at;
            } else if (line.size() < 4096) {
                line += c;
            }
        }
    });
    // The last line may have no line feed to end it.
    endLine();
    return headings;
}

}  // namespace

// Needs the headings in ascending order of start. With headings at 0 and 500, offset 499 gives the
// first and 500 the second; an offset before the first heading gives null. The pointer is into the
// caller's vector.
const AreaHeading* headingOver(const std::vector<AreaHeading>& headings, std::int64_t offset) {
    const auto after = std::upper_bound(headings.begin(), headings.end(), offset,
                                        [](std::int64_t at, const AreaHeading& heading) { return at < heading.start; });
    return after == headings.begin() ? nullptr : &*std::prev(after);
}

std::string headingFor(const std::vector<std::string>& area) {
    std::string heading(headingStart);
    heading += " ";
    if (area.empty()) return heading + "\\";
    for (const std::string& folder : area) heading += "\\" + folder;
    return heading;
}

// The reverse of headingFor(), with either slash as divider. Empty pieces are dropped, so
// "\GAMES\\DOS/" after the heading's start gives GAMES and DOS, and "\" alone gives no folders,
// the root.
std::vector<std::string> headingArea(std::string_view heading) {
    std::string_view path = heading.substr(std::min(heading.size(), headingStart.size()));
    const std::size_t first = path.find_first_not_of(" \t");
    path = first == std::string_view::npos ? std::string_view{} : path.substr(first);
    while (!path.empty() && (path.back() == ' ' || path.back() == '\t')) path.remove_suffix(1);
    std::vector<std::string> folders;
    while (!path.empty()) {
        const std::size_t end = std::min(path.find_first_of("\\/"), path.size());
        if (end > 0) folders.emplace_back(path.substr(0, end));
        path.remove_prefix(std::min(end + 1, path.size()));
    }
    return folders;
}

AreaList readAreaList(const DiscName& disc) {
    MemoryFile candidates(disc.given);
    std::map<std::vector<std::string>, Candidate, AreaOrder> best;
    walkDisc(
        disc,
        [&](const DiscFile& file) {
            const std::optional<int> preference = listPreference(file.name);
            if (!preference) return;
            const auto [known, fresh] = best.try_emplace(std::vector<std::string>(file.area.begin(), file.area.end()),
                                                         Candidate{*preference, 0, 0});
            // On equal preference the list met first stays. A list that is replaced keeps its
            // bytes in candidates, where they still count towards the size limit.
            if (!fresh && known->second.preference <= *preference) return;
            const std::int64_t offset = candidates.size();
            file.read([&](std::string_view block) { candidates.append(block); });
            known->second = Candidate{*preference, offset, candidates.size() - offset};
        },
        [](std::string_view name) { return listPreference(name).has_value(); });
    if (best.empty()) throw FileError(disc.given, "holds no file list");

    MemoryFile list(disc.given);
    AreaList areas;
    const auto root = best.find({});
    if (root != best.end()) {
        // These offsets count from the start of the root's list. They hold for the result as well,
        // because that list is copied alone to the start of an empty file.
        areas.headings = headingsIn(candidates, root->second.offset, root->second.length);
        if (!areas.headings.empty()) {
            candidates.copyOut(root->second.offset, root->second.length,
                               [&](std::string_view block) { list.append(block); });
            areas.file = std::move(list).sealed();
            return areas;
        }
    }
    for (const auto& [area, candidate] : best) {
        const std::string heading = headingFor(area);
        // Taken before the heading is appended, so it is where the heading's own line starts. If
        // the first heading line takes 9 bytes and its list is "AB", finish() makes that 4 bytes,
        // and the next heading starts at 13.
        areas.headings.push_back({list.size(), heading});
        list.append(heading);
        list.append("\r\n");
        ListWriter writer(list);
        candidates.copyOut(candidate.offset, candidate.length, [&](std::string_view block) { writer.take(block); });
        writer.finish();
    }
    areas.file = std::move(list).sealed();
    return areas;
}

AreaList readCompressedList(const DiscName& disc) {
    ArchiveReader reader(openRegularFileForReading(disc.path, disc.given), disc.given, disc.content);
    MemoryFile list(disc.given);
    ArchiveMember member;
    // With no member the result is an empty file. The bytes go in as they are, without ListWriter,
    // since nothing follows them.
    if (reader.next(member)) reader.read([&](std::string_view block) { list.append(block); });
    AreaList areas;
    areas.file = std::move(list).sealed();
    return areas;
}

}  // namespace kelpin
