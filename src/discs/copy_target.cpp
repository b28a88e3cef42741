#include "discs/copy_target.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include "console/signal_free_thread.h"
#include "console/terminal.h"
#include "console/terminal_signals.h"
#include "files/file_error.h"

namespace kelpin {

namespace {

// A batch is forced to disk once it holds batchFiles or batchBytes, or its
// first copy has waited batchTime, or sooner where commit() asks: while one
// batch is being forced to disk the next one grows, so the disk is never
// idle for long and a slow source does not force each file alone. At most
// waitingFiles or waitingBytes of copies wait for a batch; the caller's
// thread waits for room beyond. The copies' descriptors are closed as they
// wait, so that a low limit on open files does no harm.
constexpr std::size_t batchFiles = 64;
constexpr std::int64_t batchBytes = std::int64_t{8} << 20;
constexpr auto batchTime = std::chrono::seconds(1);
constexpr std::size_t waitingFiles = 1024;
constexpr std::int64_t waitingBytes = std::int64_t{1} << 30;
// Between two looks for an interrupting signal, at most this much is copied.
constexpr std::size_t copyChunk = std::size_t{8} << 20;
constexpr std::size_t compareChunk = std::size_t{1} << 20;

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
        throwIfInterrupted();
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
        throwIfInterrupted();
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
        throwIfInterrupted();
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
        throwIfInterrupted();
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
    try {
        committer_ = signalFreeThread([this] { commitBatches(); });
    } catch (const std::system_error&) {
        // The caller settles each batch as it comes due.
    }
}

CopyTarget::~CopyTarget() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    // A batch being settled is settled whole.
    if (committer_.joinable()) committer_.join();
    for (const Pending& pending : waiting_) removeQuietly(pending.temporary);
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
                throwIfInterrupted();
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
    collectOutcomes();
    try {
        if (const std::optional<std::string> held = entries_.find(name)) {
            // A copy of this run compares as it will stand.
            if (made_.contains(*held)) commit();
            const UniqueFd fd(::openat(folder_.get(), held->c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
            const bool file = fd.valid() && S_ISREG(statusOf(fd.get(), name).st_mode);
            outcome.result = file && compare(fd.get()) ? CopyResult::alreadyThere : CopyResult::different;
        } else {
            std::string temporary;
            UniqueFd fd = makeTemporary(temporary);
            std::int64_t bytes = 0;
            try {
                bytes = write(fd.get());
                if (const int error = fd.close(); error != 0) throw fileError(name, error);
            } catch (...) {
                removeQuietly(temporary);
                throw;
            }
            entries_.add(name);
            made_.insert(name);
            outcome.result = CopyResult::written;
            handOver(Pending{std::move(temporary), name, bytes, &outcome, {CopyResult::copied, ""}});
        }
    } catch (const FileError& error) {
        outcome = {CopyResult::failed, error.what()};
    }
    progress_.fileDone();
}

UniqueFd CopyTarget::makeTemporary(std::string& temporary) const {
    for (;;) {
        temporary = temporaryName();
        UniqueFd fd(
            ::openat(folder_.get(), temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (fd.valid()) return fd;
        if (errno != EEXIST) throw fileError(shown_, errno);
    }
}

void CopyTarget::handOver(Pending pending) {
    std::unique_lock lock(mutex_);
    moved_.wait(lock, [&] { return waiting_.size() < waitingFiles && waitingBytes_ < waitingBytes; });
    if (waiting_.empty()) firstWaiting_ = std::chrono::steady_clock::now();
    waitingBytes_ += pending.bytes;
    waiting_.push_back(std::move(pending));
    if (committer_.joinable()) {
        wake_.notify_one();
    } else if (batchDue()) {
        settleWaiting(lock);
    }
}

bool CopyTarget::batchDue() const {
    return flush_ || waiting_.size() >= batchFiles || waitingBytes_ >= batchBytes ||
           std::chrono::steady_clock::now() - firstWaiting_ >= batchTime;
}

void CopyTarget::commitBatches() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || !waiting_.empty(); });
        if (stopping_) return;
        if (batchDue()) {
            settleWaiting(lock);
        } else {
            wake_.wait_until(lock, firstWaiting_ + batchTime, [&] { return stopping_ || batchDue(); });
        }
    }
}

void CopyTarget::settleWaiting(std::unique_lock<std::mutex>& lock) {
    std::vector<Pending> batch = std::exchange(waiting_, {});
    waitingBytes_ = 0;
    settling_ = true;
    lock.unlock();
    moved_.notify_all();
    settle(batch);
    lock.lock();
    settling_ = false;
    std::ranges::move(batch, std::back_inserter(settled_));
    moved_.notify_all();
}

void CopyTarget::settle(std::vector<Pending>& batch) const {
    // One wait for the disk for the whole batch: fdatasync file by file
    // would commit the file system's journal once a file.
    if (::syncfs(folder_.get()) != 0) {
        const int error = errno;
        for (Pending& pending : batch) {
            pending.settled = {CopyResult::failed, fileError(pending.name, error).what()};
            removeQuietly(pending.temporary);
        }
        return;
    }
    bool renamed = false;
    for (Pending& pending : batch) renamed = rename(pending) || renamed;
    // The names, too, on disk; a copy whose name may not be is not counted.
    if (renamed && ::fsync(folder_.get()) != 0) {
        const std::string why = fileError(shown_, errno).what();
        for (Pending& pending : batch) {
            if (pending.settled.result == CopyResult::copied) pending.settled = {CopyResult::failed, why};
        }
    }
}

void CopyTarget::commit() {
    {
        std::unique_lock lock(mutex_);
        flush_ = true;
        if (committer_.joinable()) {
            wake_.notify_one();
            moved_.wait(lock, [&] { return waiting_.empty() && !settling_; });
        } else if (!waiting_.empty()) {
            settleWaiting(lock);
        }
        flush_ = false;
    }
    collectOutcomes();
}

void CopyTarget::collectOutcomes() {
    std::vector<Pending> settled;
    {
        const std::lock_guard lock(mutex_);
        settled.swap(settled_);
    }
    for (const Pending& pending : settled) *pending.outcome = pending.settled;
}

bool CopyTarget::rename(Pending& pending) const {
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
    if (renamed == 0) return true;
    // A file of that name came meanwhile, from elsewhere: it stays.
    pending.settled = errno == EEXIST ? CopyOutcome{CopyResult::different, ""}
                                      : CopyOutcome{CopyResult::failed, fileError(pending.name, errno).what()};
    removeQuietly(pending.temporary);
    return false;
}

void CopyTarget::removeQuietly(const std::string& temporary) const noexcept {
    ::unlinkat(folder_.get(), temporary.c_str(), 0);
}

}  // namespace kelpin
