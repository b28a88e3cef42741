#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "discs/folder_entries.h"
#include "files/posix_io.h"

namespace kelpin {

// What became of a file to be copied.
enum class CopyResult {
    pending,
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
// only then renamed, never over a file; copies are forced to disk a batch at
// a time (syncfs), so that the disk is waited for once a batch, not once a
// file. An
// interrupting signal (console/terminal_signals.h) ends a copy between blocks
// by Interrupted, and every temporary file goes with the object.
class CopyTarget {
public:
    // Makes the folder when it is missing (not its parents); throws FileError.
    CopyTarget(const std::string& path, CopyProgress& progress);
    ~CopyTarget();
    CopyTarget(const CopyTarget&) = delete;
    CopyTarget& operator=(const CopyTarget&) = delete;

    // Copies the open regular file under the name; the outcome is set once
    // it is decided, at the latest by commit(), and must live until then.
    void copyFile(int source, const std::string& name, CopyOutcome& outcome);
    // Likewise for bytes given a block at a time.
    void copyBlocks(const BlockReader& read, const std::string& name, CopyOutcome& outcome);
    // Puts every copy made since under its name: forced to disk with the rest
    // of the file system's writes, renamed, the folder forced to disk.
    void commit();

private:
    struct Pending {
        UniqueFd fd;
        std::string temporary;
        std::string name;
        std::int64_t bytes;
        CopyOutcome* outcome;
    };

    template <typename Write, typename Compare>
    void copy(const std::string& name, CopyOutcome& outcome, const Write& write, const Compare& compare);
    // A fresh temporary file in the folder.
    Pending makeTemporary(const std::string& name, CopyOutcome& outcome);
    // Whether the copy is under its name now.
    bool rename(Pending& pending);
    void removeQuietly(const std::string& temporary) const noexcept;

    std::string shown_;
    UniqueFd folder_;
    FolderEntries entries_;
    CopyProgress& progress_;
    std::vector<Pending> pending_;
    std::int64_t pendingBytes_ = 0;
    std::chrono::steady_clock::time_point batchStart_;
};

}  // namespace kelpin
