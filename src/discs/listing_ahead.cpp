#include "discs/listing_ahead.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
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
// A listing takes a tenth of this: a thread that is later has most likely
// lost its processor, and the walk lists the folder itself.
constexpr auto lateAfter = std::chrono::microseconds(1000);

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
    Level& level = *levels_.emplace_back(
        std::make_unique<Level>(Level{std::move(folder), std::move(shown), files, folders, {}, 0}));
    // One thread woken wakes the next while there is more to begin.
    if (folders > 0 && idle_ > 0) work_.notify_one();
    return level.folder;
}

void ListingAhead::leave() {
    std::unique_lock lock(mutex_);
    std::unique_ptr<Level> left = std::move(levels_.back());
    levels_.pop_back();
    if (left->listing > 0) {
        lingering_.push_back(std::move(left));
    } else if (!running_.empty()) {
        // Closing its folder and letting go of its entries is left to a thread.
        retired_.push_back(std::move(left));
        if (retired_.size() >= retireEvery && idle_ > 0) work_.notify_one();
    } else {
        lock.unlock();
    }
}

ListedFolder ListingAhead::take(std::size_t index) {
    std::unique_lock lock(mutex_);
    Level& level = *levels_.back();
    bool listHere = index >= level.next;
    ListedFolder listed;
    --level.foldersLeft;
    if (listHere) {
        level.next = index + 1;
    } else {
        const std::shared_ptr<Slot> slot = std::move(level.begun.front());
        level.begun.pop_front();
        --begunNotTaken_;
        awaited_ = slot.get();
        const bool done = done_.wait_for(lock, lateAfter, [&] { return slot->done; });
        awaited_ = nullptr;
        if (done) {
            listHere = slot->listHere;
            listed = std::move(slot->listed);
            entriesHeld_ -= listed.entries.size();
        } else {
            slot->dropped = true;
            listHere = true;
        }
    }
    // The window moves on: a thread is woken for every few folders taken,
    // not for each, as waking one costs the walk more than listing.
    if (idle_ > 0 && ++takenUnwoken_ >= wakeEvery) {
        takenUnwoken_ = 0;
        work_.notify_one();
    }
    lock.unlock();
    if (!listHere) return listed;
    const std::string& name = level.folder.entries[index].name;
    const std::string shown = level.shown + "/" + name;
    return listFolder(openFolderAt(level.folder.fd.get(), name, shown), shown, readAhead_);
}

void ListingAhead::retireIfLeft(const Level* level) {
    const auto left = std::find_if(lingering_.begin(), lingering_.end(),
                                   [&](const std::unique_ptr<Level>& lingering) { return lingering.get() == level; });
    if (left == lingering_.end()) return;
    retired_.push_back(std::move(*left));
    lingering_.erase(left);
}

ListingAhead::Level* ListingAhead::nextToList() {
    if (begunNotTaken_ >= 2 * window_ || entriesHeld_ >= static_cast<std::size_t>(disc_limit::folderEntries)) {
        return nullptr;
    }
    // The folders not taken that come first in the walk's order.
    std::size_t nearer = 0;
    for (auto at = levels_.rbegin(); at != levels_.rend() && nearer < window_; ++at) {
        Level& level = **at;
        const std::vector<ListedEntry>& entries = level.folder.entries;
        while (level.next < entries.size() && entries[level.next].kind != ListedEntry::Kind::folder) ++level.next;
        if (level.next < entries.size() && nearer + level.begun.size() < window_) return &level;
        nearer += level.foldersLeft;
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
            std::vector<std::unique_ptr<Level>> retired = std::move(retired_);
            retired_.clear();
            lock.unlock();
            retired.clear();
            lock.lock();
            continue;
        }
        const std::shared_ptr<Slot> slot =
            level->begun.emplace_back(std::make_shared<Slot>(Slot{level->next++, false, false, false, {}}));
        ++begunNotTaken_;
        ++level->listing;
        if (idle_ > 0 && nextToList() != nullptr) work_.notify_one();
        // The level stays, and its entries as they are, while it is listing:
        // one the walk leaves meanwhile lingers until then.
        const int parent = level->folder.fd.get();
        const std::string& name = level->folder.entries[slot->index].name;
        const std::string shown = level->shown + "/" + name;
        lock.unlock();
        ListedFolder listed;
        UniqueFd fd(openFolderOrFail(parent, name));
        try {
            if (fd.valid()) listed = listFolder(std::move(fd), shown, readAhead_);
        } catch (const FileError&) {
        }
        lock.lock();
        if (--level->listing == 0) retireIfLeft(level);
        if (slot->dropped) {
            // Let go with the lock let go, its files read ahead with it.
            lock.unlock();
            for (const ReadFile& read : listed.read) readAhead_->release(read.bytes.size());
            listed = ListedFolder();
            lock.lock();
            continue;
        }
        // Failing here, out of descriptors or for good, it is listed again
        // at its turn, so that the walk says what going alone would.
        slot->listHere = !listed.fd.valid();
        entriesHeld_ += listed.entries.size();
        slot->listed = std::move(listed);
        slot->done = true;
        if (awaited_ == slot.get()) done_.notify_one();
    }
}

}  // namespace kelpin
