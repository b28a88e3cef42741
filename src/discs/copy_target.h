#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "discs/folder_entries.h"
#include "files/posix_io.h"

namespace kelpin {

// What became of a file to be copied.
enum class CopyResult {
    pending,
    // Made under a temporary name, for commit() to put under its own.
    written,
    copied,
    // The folder holds the name already, with the same bytes.
    alreadyThere,
    // The folder holds the name already, another file: left alone.
    different,
    notFound,
    // The name names a folder or something else than a file.
    notAFile,
    // The name, or its area's, could reach outside (name_refusal.h).
    refused,
    // The tagged line stands in the list under two headings.
    ambiguous,
    // The tagged line is not in the list, so its area is not known.
    notInList,
    failed,
};

struct CopyOutcome {
    CopyResult result = CopyResult::pending;
    // Why it was refused or failed.
    std::string why;
};

// Told as the copies go on, for a progress display.
class CopyProgress {
public:
    virtual void bytesCopied(std::int64_t count) = 0;
    virtual void fileDone() = 0;

protected:
    ~CopyProgress() = default;
};

// Bytes of a file given a block at a time.
using BlockReader = std::function<void(const std::function<void(std::string_view)>&)>;

// The folder the files are copied into. Nothing in it is ever overwritten: a
// name it holds already (without regard to case) counts as there when the
// bytes are the same, and is left alone otherwise. Each copy is whole or
// absent: written under a temporary name in the folder, forced to disk, and
// only then renamed, never over a file. A thread of the object's own forces
// the copies to disk a batch at a time (syncfs, one wait for the disk a
// batch, not one a file) and renames them, while the caller's thread writes
// the next ones; without a thread to be had, the caller does it between two
// copies. An interrupting signal (console/terminal_signals.h) ends a copy
// between blocks by Interrupted, and every temporary file goes with the
// object.
class CopyTarget {
public:
    // Makes the folder when it is missing (not its parents); throws FileError.
    CopyTarget(const std::string& path, CopyProgress& progress);
    ~CopyTarget();
    CopyTarget(const CopyTarget&) = delete;
    CopyTarget& operator=(const CopyTarget&) = delete;

    // Copies the open regular file under the name; the outcome is set once
    // it is decided, at the latest by commit(), and must live until then.
    // Thread: the calls of the object from one thread, and the outcomes
    // read and written only by it.
    void copyFile(int source, const std::string& name, CopyOutcome& outcome);
    // Likewise for bytes given a block at a time.
    void copyBlocks(const BlockReader& read, const std::string& name, CopyOutcome& outcome);
    // Puts every copy made since under its name: forced to disk with the rest
    // of the file system's writes, renamed, the folder forced to disk.
    void commit();

private:
    // A copy made, on its way to its name.
    struct Pending {
        std::string temporary;
        std::string name;
        std::int64_t bytes;
        CopyOutcome* outcome;
        // What became of it, for the caller's thread to set in outcome.
        CopyOutcome settled;
    };

    template <typename Write, typename Compare>
    void copy(const std::string& name, CopyOutcome& outcome, const Write& write, const Compare& compare);
    // A fresh temporary file in the folder, its name in temporary.
    UniqueFd makeTemporary(std::string& temporary) const;
    // Gives a copy made to the batch that waits, once it has room.
    void handOver(Pending pending);
    // Whether the waiting batch is to be forced to disk now.
    bool batchDue() const;
    // Forces the waiting batch to disk and renames it, the lock let go meanwhile.
    void settleWaiting(std::unique_lock<std::mutex>& lock);
    void settle(std::vector<Pending>& batch) const;
    // Whether the copy is under its name now.
    bool rename(Pending& pending) const;
    // Sets the outcomes of the copies settled since.
    void collectOutcomes();
    void commitBatches();
    void removeQuietly(const std::string& temporary) const noexcept;

    std::string shown_;
    UniqueFd folder_;
    FolderEntries entries_;
    // The names copied to in this run.
    std::set<std::string> made_;
    CopyProgress& progress_;

    std::mutex mutex_;
    // For the committing thread: a copy waits, or commit() or the end is asked for.
    std::condition_variable wake_;
    // For the caller: a batch taken or settled.
    std::condition_variable moved_;
    std::vector<Pending> waiting_;
    std::int64_t waitingBytes_ = 0;
    std::chrono::steady_clock::time_point firstWaiting_;
    bool settling_ = false;
    bool flush_ = false;
    bool stopping_ = false;
    std::vector<Pending> settled_;
    // Started last, once everything it uses is there.
    std::thread committer_;
};

}  // namespace kelpin
