#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "discs/folder_listing.h"

namespace kelpin {

// Lists the folders of a tree ahead of its walk, on a few threads of its
// own, the nearest in the walk's order first: the folders of the folder
// entered last, by their order in it, then those of the folder above, and
// so on up. A listing is begun only for one of the `window` folders nearest
// in that order, while fewer than twice that many are begun and not taken
// (each holds its folder open) and those hold fewer than
// disc_limit::folderEntries entries. A listing no thread has begun by the
// time the walk wants it, or whose thread is late with it (a busy machine
// has taken its processor away), the walk does itself: a busy machine, or no
// thread to be had (a process limit), never makes the walk much slower than
// going alone.
// Thread: enter, leave and take from one thread, the walk's.
class ListingAhead {
public:
    // The listings read ahead the files readAhead takes (none where null).
    ListingAhead(unsigned threads, std::size_t window, ReadAhead* readAhead)
        : threads_(threads), window_(window), readAhead_(readAhead) {}
    // Waits for the listings begun; drops those not taken.
    ~ListingAhead();
    ListingAhead(const ListingAhead&) = delete;
    ListingAhead& operator=(const ListingAhead&) = delete;

    // The walk goes into the folder (shown: its name in messages), kept here
    // until it leaves it; its folders are listed ahead from now on.
    ListedFolder& enter(ListedFolder folder, std::string shown);
    // The walk leaves the folder it entered last.
    void leave();
    // The listing of the folder that is entry `index` of the folder entered
    // last; taken in the folder's order, once each.
    // Throws: FileError, as listFolder does (a loop of symbolic links where
    // it cannot be opened for one).
    ListedFolder take(std::size_t index);

private:
    struct Slot {
        std::size_t index;
        bool done = false;
        // Listing it failed: the walk lists it again itself.
        bool listHere = false;
        // The walk listed it itself, its thread being late: dropped when done.
        bool dropped = false;
        ListedFolder listed;
    };
    struct Level {
        ListedFolder folder;
        std::string shown;
        // The first entry no listing is begun for.
        std::size_t next;
        // Its folders not taken yet.
        std::size_t foldersLeft;
        // The listings begun and not taken, in the folder's order.
        std::deque<std::shared_ptr<Slot>> begun;
        // Listings on threads of its folders, which open them through its
        // descriptor: it stays open until they are through.
        unsigned listing = 0;
    };

    void run();
    // The level of the nearest folder not begun, if the window holds it;
    // null otherwise. Requires the lock.
    Level* nextToList();
    void startThreads();
    // A level the walk has left and no listing uses any more goes to be
    // closed. Requires the lock.
    void retireIfLeft(const Level* level);

    const unsigned threads_;
    const std::size_t window_;
    ReadAhead* const readAhead_;
    std::vector<std::thread> running_;
    bool started_ = false;
    std::mutex mutex_;
    std::condition_variable work_;
    std::condition_variable done_;
    // From the root down.
    std::deque<std::unique_ptr<Level>> levels_;
    // Folders the walk has left, closed on a thread a few at a time; and
    // those a late listing still opens a folder of.
    std::vector<std::unique_ptr<Level>> retired_;
    std::vector<std::unique_ptr<Level>> lingering_;
    std::size_t begunNotTaken_ = 0;
    // The entries of the listings done and not taken.
    std::size_t entriesHeld_ = 0;
    // Threads waiting for a listing to begin; folders taken since one was
    // last woken; the listing the walk waits for.
    unsigned idle_ = 0;
    std::size_t takenUnwoken_ = 0;
    const Slot* awaited_ = nullptr;
    bool stopping_ = false;
};

// A folder open for the walk: opened through its parent's descriptor.
// Throws: FileError naming shown ("a loop of symbolic links" for ELOOP).
UniqueFd openFolderAt(int parent, const std::string& name, const std::string& shown);

}  // namespace kelpin
