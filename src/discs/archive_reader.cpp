/*
 * Streams the members of an image, an archive or a compressed list out of an open descriptor
 * through libarchive. The constructor turns on the one format or filter that the content kind
 * names and opens the archive; next() then steps to a member's header, and read() passes that
 * member's data to the caller's function. The two share packedStart_, which next() sets and read()
 * measures from, so next() has to come first. Failures leave through fail(), which throws.
 */
#include "discs/archive_reader.h"

#include <algorithm>

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>

#include "discs/disc_limits.h"
#include "files/file_error.h"

namespace kelpin {

namespace {

constexpr std::size_t readBlock = 64 * 1024;
constexpr const char* damaged = "is damaged or cut short";

void supportFormat(struct archive* archive, ContentKind kind) {
    switch (kind) {
    case ContentKind::isoImage: archive_read_support_format_iso9660(archive); return;
    // The central directory tells of every member, encryption included.
    case ContentKind::zipArchive: archive_read_support_format_zip_seekable(archive); return;
    case ContentKind::lhaArchive: archive_read_support_format_lha(archive); return;
    case ContentKind::gzip: archive_read_support_filter_gzip(archive); break;
    case ContentKind::bzip2: archive_read_support_filter_bzip2(archive); break;
    case ContentKind::xz: archive_read_support_filter_xz(archive); break;
    case ContentKind::text: break;
    }
    // A gzip, bzip2 or xz filter yields a bare byte stream, which the raw format presents as a
    // single member.
    archive_read_support_format_raw(archive);
}

}  // namespace

ArchiveReader::ArchiveReader(UniqueFd fd, std::string name, ContentKind kind)
    : fd_(std::move(fd)), name_(std::move(name)), kind_(kind), archive_(archive_read_new()) {
    if (!archive_) throw FileError(name_, "out of memory");
    supportFormat(archive_.get(), kind_);
    if (archive_read_open_fd(archive_.get(), fd_.get(), readBlock) != ARCHIVE_OK) fail(damaged);
}

void ArchiveReader::ArchiveFree::operator()(struct archive* archive) const { archive_read_free(archive); }

void ArchiveReader::fail(const std::string& what) const {
    const char* reason = archive_error_string(archive_.get());
    std::string named = name_;
    if (!memberPath_.empty()) named += ": " + memberPath_;
    std::string because = what;
    if (reason) because += std::string(" (") + reason + ")";
    throw FileError(named, because);
}

bool ArchiveReader::next(ArchiveMember& member) {
    struct archive_entry* entry = nullptr;
    const int status = archive_read_next_header(archive_.get(), &entry);
    if (status == ARCHIVE_EOF) return false;
    if (status != ARCHIVE_OK && status != ARCHIVE_WARN) fail(damaged);
    const char* path = archive_entry_pathname(entry);
    // Left empty for a compressed list, so that fail() names the file alone.
    memberPath_ = isCompressed(kind_) ? std::string() : std::string(path ? path : "");
    if (archive_entry_is_encrypted(entry)) fail("is encrypted");
    member.path = memberPath_;
    member.isFolder = archive_entry_filetype(entry) == AE_IFDIR;
    member.isFile = archive_entry_filetype(entry) == AE_IFREG;
    // Refuses by the declared size before any data is unpacked; a member whose header gives no
    // size is left to the count in read().
    if (member.isFile && archive_entry_size_is_set(entry) && archive_entry_size(entry) > disc_limit::memberBytes) {
        fail("would expand past 1 GiB");
    }
    packedStart_ = archive_filter_bytes(archive_.get(), -1);
    return true;
}

void ArchiveReader::read(const std::function<void(std::string_view)>& take) {
    std::int64_t given = 0;
    for (;;) {
        const void* block = nullptr;
        std::size_t size = 0;
        la_int64_t offset = 0;
        const int status = archive_read_data_block(archive_.get(), &block, &size, &offset);
        if (status == ARCHIVE_EOF) return;
        if (status != ARCHIVE_OK && status != ARCHIVE_WARN) fail(damaged);
        given += static_cast<std::int64_t>(size);
        // Checked before the block is handed on, so the caller gets no byte past the bound.
        if (given > disc_limit::memberBytes) fail("would expand past 1 GiB");
        // A small member may lie wholly in a block read before next() returned, which makes the
        // difference 0; the floor stands in for it then.
        const std::int64_t packed =
            std::max(archive_filter_bytes(archive_.get(), -1) - packedStart_, disc_limit::packedFloor);
        if (given > disc_limit::expansion * packed) fail("would expand past 1,000 times its packed size");
        take({static_cast<const char*>(block), size});
    }
}

}  // namespace kelpin
