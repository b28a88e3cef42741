#include "discs/listing_ahead.h"

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <utility>

#include <fcntl.h>

#include "console/signal_free_thread.h"
#include "discs/disc_limits.h"
#include "files/file_error.h"

namespace kelpin {

namespace {

// Folders taken for each thread woken.
constexpr std::size_t wakeEvery = 4;
// Folders left, to be closed on a thread, for each thread woken to close them.
constexpr std::size_t retireEvery = 8;

int openFolderOrFail(int parent, const std::string& name) {
    return ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

}  // namespace

UniqueFd openFolderAt(int parent, const std::string& name, const std::string& shown) {
    UniqueFd fd(openFolderOrFail(parent, name));
    if (!fd.valid()) {
        if (errno == ELOOP) throw FileError(shown, "a loop of symbolic links");
        throw fileError(shown, errno);
    }
    return fd;
}

ListingAhead::~ListingAhead() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    work_.notify_all();
    for (std::thread& thread : running_) thread.join();
}

ListedFolder& ListingAhead::enter(ListedFolder folder, std::string shown) {
    const std::size_t folders = static_cast<std::size_t>(
        std::count_if(folder.entries.begin(), folder.entries.end(),
                      [](const ListedEntry& entry) { return entry.kind == ListedEntry::Kind::folder; }));
    if (folders > 0) startThreads();
    const std::lock_guard lock(mutex_);
    const std::size_t files = folder.files;
    Level& level = levels_.emplace_back(Level{std::move(folder), std::move(shown), files, folders, {}});
    // One thread woken wakes the next while there is more to begin.
    if (folders > 0 && idle_ > 0) work_.notify_one();
    return level.folder;
}

void ListingAhead::leave() {
    std::unique_lock lock(mutex_);
    Level left = std::move(levels_.back());
    levels_.pop_back();
    if (running_.empty()) {
        lock.unlock();
        return;
    }
    // Closing its folder and letting go of its entries is left to a thread.
    retired_.push_back(std::move(left));
    if (retired_.size() >= retireEvery && idle_ > 0) work_.notify_one();
}

ListedFolder ListingAhead::take(std::size_t index) {
    std::unique_lock lock(mutex_);
    Level& level = levels_.back();
    const std::string& name = level.folder.entries[index].name;
    const std::string shown = level.shown + "/" + name;
    bool listHere = index >= level.next;
    ListedFolder listed;
    --level.foldersLeft;
    if (listHere) {
        level.next = index + 1;
    } else {
        Slot& slot = level.begun.front();
        awaited_ = &slot;
        done_.wait(lock, [&] { return slot.done; });
        awaited_ = nullptr;
        listHere = slot.listHere;
        listed = std::move(slot.listed);
        level.begun.pop_front();
        --begunNotTaken_;
        entriesHeld_ -= listed.entries.size();
    }
    // The window moves on: a thread is woken for every few folders taken,
    // not for each, as waking one costs the walk more than listing.
    if (idle_ > 0 && ++takenUnwoken_ >= wakeEvery) {
        takenUnwoken_ = 0;
        work_.notify_one();
    }
    lock.unlock();
    if (listHere) return listFolder(openFolderAt(level.folder.fd.get(), name, shown), shown, readAhead_);
    return listed;
}

ListingAhead::Level* ListingAhead::nextToList() {
    if (begunNotTaken_ >= 2 * window_ || entriesHeld_ >= static_cast<std::size_t>(disc_limit::folderEntries)) {
        return nullptr;
    }
    // The folders not taken that come first in the walk's order.
    std::size_t nearer = 0;
    for (auto level = levels_.rbegin(); level != levels_.rend() && nearer < window_; ++level) {
        const std::vector<ListedEntry>& entries = level->folder.entries;
        while (level->next < entries.size() && entries[level->next].kind != ListedEntry::Kind::folder) ++level->next;
        if (level->next < entries.size() && nearer + level->begun.size() < window_) return &*level;
        nearer += level->foldersLeft;
    }
    return nullptr;
}

void ListingAhead::startThreads() {
    if (std::exchange(started_, true)) return;
    try {
        for (unsigned i = 0; i < threads_; ++i) running_.push_back(signalFreeThread([this] { run(); }));
    } catch (const std::system_error&) {
        // As many as are to be had; the walk lists the rest itself.
    }
}

void ListingAhead::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        Level* level = nullptr;
        ++idle_;
        work_.wait(lock,
                   [&] { return stopping_ || retired_.size() >= retireEvery || (level = nextToList()) != nullptr; });
        --idle_;
        if (stopping_) return;
        if (retired_.size() >= retireEvery) {
            std::vector<Level> retired = std::move(retired_);
            retired_.clear();
            lock.unlock();
            retired.clear();
            lock.lock();
            continue;
        }
        Slot& slot = level->begun.emplace_back(Slot{level->next++, false, false, {}});
        ++begunNotTaken_;
        if (idle_ > 0 && nextToList() != nullptr) work_.notify_one();
        // The level stays, and its entries as they are, until this slot is
        // taken or the walk has ended and this thread with it.
        const int parent = level->folder.fd.get();
        const std::string& name = level->folder.entries[slot.index].name;
        const std::string shown = level->shown + "/" + name;
        lock.unlock();
        ListedFolder listed;
        bool listHere = false;
        UniqueFd fd(openFolderOrFail(parent, name));
        try {
            if (fd.valid()) listed = listFolder(std::move(fd), shown, readAhead_);
        } catch (const FileError&) {
        }
        // Failing here, out of descriptors or for good, it is listed again
        // at its turn, so that the walk says what going alone would.
        listHere = !listed.fd.valid();
        lock.lock();
        entriesHeld_ += listed.entries.size();
        slot.listed = std::move(listed);
        slot.listHere = listHere;
        slot.done = true;
        if (awaited_ == &slot) done_.notify_one();
    }
}

}  // namespace kelpin
