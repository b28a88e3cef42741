#include "discs/copy_target.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include "console/terminal.h"
#include "console/terminal_signals.h"
#include "files/file_error.h"

namespace kelpin {

namespace {

// A batch: as many copies are forced to disk at once, and at the latest
// after batchTime, so that an interrupted run loses little. Their
// descriptors are closed meanwhile, so that a low limit on open files does
// no harm.
constexpr std::size_t batchFiles = 1024;
constexpr std::int64_t batchBytes = std::int64_t{1} << 30;
constexpr auto batchTime = std::chrono::seconds(2);
// Between two looks for an interrupting signal, at most this much is copied.
constexpr std::size_t copyChunk = std::size_t{8} << 20;
constexpr std::size_t compareChunk = std::size_t{1} << 20;

void endIfInterrupted() {
    if (const int signal = pendingInterruptSignal(); signal != 0) throw Interrupted{signal};
}

std::string temporaryName() {
    std::array<unsigned char, 8> random{};
    if (::getrandom(random.data(), random.size(), 0) != static_cast<ssize_t>(random.size())) {
        throw fileError("a temporary name", errno);
    }
    std::string name = ".kelpin-copy-";
    for (const unsigned char byte : random) {
        std::array<char, 3> hex{};
        std::snprintf(hex.data(), hex.size(), "%02x", byte);
        name += hex.data();
    }
    return name;
}

// Where copy_file_range cannot copy between the two, read and write can.
bool copyFallsBack(int error) {
    return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == EBADF;
}

std::int64_t readAndWrite(int from, int to, CopyProgress& progress, const std::string& name) {
    const std::unique_ptr<char[]> buffer(new char[compareChunk]);
    std::int64_t total = 0;
    for (;;) {
        endIfInterrupted();
        const std::size_t got = readSome(from, buffer.get(), compareChunk, name);
        if (got == 0) return total;
        if (const WriteOutcome put = writeAll(to, {buffer.get(), got}); put.error != 0) {
            throw fileError(name, put.error);
        }
        total += static_cast<std::int64_t>(got);
        progress.bytesCopied(static_cast<std::int64_t>(got));
    }
}

// In the kernel where it can: no byte comes through the program.
std::int64_t copyBytes(int from, int to, CopyProgress& progress, const std::string& name) {
    std::int64_t total = 0;
    for (;;) {
        endIfInterrupted();
        const ssize_t copied = ::copy_file_range(from, nullptr, to, nullptr, copyChunk, 0);
        if (copied == 0) return total;
        if (copied < 0) {
            if (errno == EINTR) continue;
            if (copyFallsBack(errno)) return total + readAndWrite(from, to, progress, name);
            throw fileError(name, errno);
        }
        total += copied;
        progress.bytesCopied(copied);
    }
}

// Reads the file from offset on into buffer, as much as fits; 0 at its end.
std::size_t readAt(int fd, char* buffer, std::size_t capacity, std::int64_t offset, const std::string& name) {
    for (;;) {
        const ssize_t got = ::pread(fd, buffer, capacity, offset);
        if (got >= 0) return static_cast<std::size_t>(got);
        if (errno != EINTR) throw fileError(name, errno);
    }
}

bool sameFileBytes(int source, int held, const std::string& name) {
    if (fileSize(source, name) != fileSize(held, name)) return false;
    const std::unique_ptr<char[]> ours(new char[compareChunk]);
    const std::unique_ptr<char[]> theirs(new char[compareChunk]);
    for (std::int64_t offset = 0;;) {
        endIfInterrupted();
        const std::size_t got = readAt(source, ours.get(), compareChunk, offset, name);
        if (got == 0) return true;
        std::size_t matched = 0;
        while (matched < got) {
            const std::size_t heldGot =
                readAt(held, theirs.get(), got - matched, offset + static_cast<std::int64_t>(matched), name);
            if (heldGot == 0 || std::memcmp(ours.get() + matched, theirs.get(), heldGot) != 0) return false;
            matched += heldGot;
        }
        offset += static_cast<std::int64_t>(got);
    }
}

bool sameBlockBytes(const BlockReader& read, int held, const std::string& name) {
    const std::unique_ptr<char[]> theirs(new char[compareChunk]);
    std::int64_t offset = 0;
    bool same = true;
    read([&](std::string_view block) {
        endIfInterrupted();
        while (same && !block.empty()) {
            const std::size_t got = readAt(held, theirs.get(), std::min(block.size(), compareChunk), offset, name);
            same = got > 0 && std::memcmp(block.data(), theirs.get(), got) == 0;
            offset += static_cast<std::int64_t>(got);
            block.remove_prefix(got);
        }
    });
    return same && offset == fileSize(held, name);
}

}  // namespace

CopyTarget::CopyTarget(const std::string& path, CopyProgress& progress) : shown_(path), progress_(progress) {
    if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) throw fileError(path, errno);
    folder_ = UniqueFd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder_.valid()) throw fileError(path, errno);
    // Refused once, not once a file.
    if (::faccessat(folder_.get(), ".", W_OK | X_OK, AT_EACCESS) != 0) throw fileError(path, errno);
    entries_ = FolderEntries(folder_.get(), path);
}

CopyTarget::~CopyTarget() {
    for (const Pending& pending : pending_) removeQuietly(pending.temporary);
}

void CopyTarget::copyFile(int source, const std::string& name, CopyOutcome& outcome) {
    copy(
        name, outcome, [&](int to) { return copyBytes(source, to, progress_, name); },
        [&](int held) { return sameFileBytes(source, held, name); });
}

void CopyTarget::copyBlocks(const BlockReader& read, const std::string& name, CopyOutcome& outcome) {
    copy(
        name, outcome,
        [&](int to) {
            std::int64_t total = 0;
            read([&](std::string_view block) {
                endIfInterrupted();
                if (const WriteOutcome put = writeAll(to, block); put.error != 0) throw fileError(name, put.error);
                total += static_cast<std::int64_t>(block.size());
                progress_.bytesCopied(static_cast<std::int64_t>(block.size()));
            });
            return total;
        },
        [&](int held) { return sameBlockBytes(read, held, name); });
}

template <typename Write, typename Compare>
void CopyTarget::copy(const std::string& name, CopyOutcome& outcome, const Write& write, const Compare& compare) {
    try {
        if (const std::optional<std::string> held = entries_.find(name)) {
            // A copy of this run compares as it will stand.
            if (std::ranges::any_of(pending_, [&](const Pending& pending) { return pending.name == *held; })) commit();
            const UniqueFd fd(::openat(folder_.get(), held->c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
            const bool file = fd.valid() && S_ISREG(statusOf(fd.get(), name).st_mode);
            outcome.result = file && compare(fd.get()) ? CopyResult::alreadyThere : CopyResult::different;
        } else {
            Pending pending = makeTemporary(name, outcome);
            try {
                pending.bytes = write(pending.fd.get());
                if (const int error = pending.fd.close(); error != 0) throw fileError(name, error);
            } catch (...) {
                removeQuietly(pending.temporary);
                throw;
            }
            entries_.add(name);
            if (pending_.empty()) batchStart_ = std::chrono::steady_clock::now();
            pendingBytes_ += pending.bytes;
            pending_.push_back(std::move(pending));
        }
    } catch (const FileError& error) {
        outcome = {CopyResult::failed, error.what()};
    }
    progress_.fileDone();
    if (pending_.size() >= batchFiles || pendingBytes_ >= batchBytes ||
        (!pending_.empty() && std::chrono::steady_clock::now() - batchStart_ >= batchTime)) {
        commit();
    }
}

CopyTarget::Pending CopyTarget::makeTemporary(const std::string& name, CopyOutcome& outcome) {
    for (;;) {
        std::string temporary = temporaryName();
        UniqueFd fd(
            ::openat(folder_.get(), temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (fd.valid()) return Pending{std::move(fd), std::move(temporary), name, 0, &outcome};
        if (errno != EEXIST) throw fileError(shown_, errno);
    }
}

void CopyTarget::commit() {
    std::vector<Pending> batch = std::move(pending_);
    pending_.clear();
    pendingBytes_ = 0;
    if (batch.empty()) return;
    // One wait for the disk for the whole batch: fdatasync file by file
    // would commit the file system's journal once a file.
    if (::syncfs(folder_.get()) != 0) {
        const int error = errno;
        for (Pending& pending : batch) {
            *pending.outcome = {CopyResult::failed, fileError(pending.name, error).what()};
            removeQuietly(pending.temporary);
        }
        return;
    }
    bool renamed = false;
    for (Pending& pending : batch) renamed = rename(pending) || renamed;
    // The names, too, on disk.
    if (renamed && ::fsync(folder_.get()) != 0) throw fileError(shown_, errno);
}

bool CopyTarget::rename(Pending& pending) {
    const char* from = pending.temporary.c_str();
    const char* to = pending.name.c_str();
    int renamed = ::renameat2(folder_.get(), from, folder_.get(), to, RENAME_NOREPLACE);
    if (renamed != 0 && errno == EINVAL) {
        // A file system that cannot refuse to replace: looked at just before.
        struct stat seen {};
        if (::fstatat(folder_.get(), to, &seen, AT_SYMLINK_NOFOLLOW) == 0) {
            errno = EEXIST;
        } else {
            renamed = ::renameat(folder_.get(), from, folder_.get(), to);
        }
    }
    if (renamed == 0) {
        pending.outcome->result = CopyResult::copied;
        return true;
    }
    // A file of that name came meanwhile, from elsewhere: it stays.
    *pending.outcome = errno == EEXIST ? CopyOutcome{CopyResult::different, ""}
                                       : CopyOutcome{CopyResult::failed, fileError(pending.name, errno).what()};
    removeQuietly(pending.temporary);
    return false;
}

void CopyTarget::removeQuietly(const std::string& temporary) const noexcept {
    ::unlinkat(folder_.get(), temporary.c_str(), 0);
}

}  // namespace kelpin
