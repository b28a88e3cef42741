#include "files/mapped_window.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <mutex>

#include <sys/mman.h>
#include <unistd.h>

namespace kelpin {

namespace {

// What the SIGBUS handler knows of one open window. The handler reads these
// at any moment, so they are lock-free atomics, and a window is published
// whole: its length before its start, its start cleared before the unmap.
struct WindowSlot {
    std::atomic<bool> taken{false};
    std::atomic<std::uintptr_t> start{0};
    std::atomic<std::size_t> length{0};
    std::atomic<bool> cutShort{false};
};
static_assert(std::atomic<std::uintptr_t>::is_always_lock_free && std::atomic<std::size_t>::is_always_lock_free &&
              std::atomic<bool>::is_always_lock_free);

// More than the program ever has open at once: the list, and a tag file.
constexpr std::size_t slotCount = 8;
std::array<WindowSlot, slotCount> slots;
std::size_t systemPageSize = 0;
struct sigaction previousBusAction {};
std::once_flag handlerInstalled;

// Zero pages in place of the file's, from the faulting page to the window's
// end, so that the read goes on and finds nothing where the file has
// nothing. mmap is a plain system call on Linux, safe in a handler.
bool fillWithZeros(WindowSlot& slot, std::uintptr_t at) {
    const std::uintptr_t start = slot.start.load();
    const std::size_t length = slot.length.load();
    if (start == 0 || at < start || at - start >= length) return false;
    const std::uintptr_t page = at - (at - start) % systemPageSize;
    void* const zeros = ::mmap(reinterpret_cast<void*>(page), start + length - page, PROT_READ,
                               MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
    if (zeros == MAP_FAILED) return false;
    slot.cutShort.store(true);
    return true;
}

void onBusError(int, siginfo_t* info, void*) {
    if (info->si_code == BUS_ADRERR) {
        const auto at = reinterpret_cast<std::uintptr_t>(info->si_addr);
        for (WindowSlot& slot : slots) {
            if (fillWithZeros(slot, at)) return;
        }
    }
    // Not a read through a window: the action there was before takes it.
    // A fault comes again as the access is retried; a signal sent by a
    // process is sent again, blocked until this handler returns.
    ::sigaction(SIGBUS, &previousBusAction, nullptr);
    if (info->si_code <= 0) ::raise(SIGBUS);
}

void installHandler() {
    systemPageSize = MappedWindow::pageSize();
    struct sigaction action {};
    action.sa_sigaction = onBusError;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGBUS, &action, &previousBusAction);
}

}  // namespace

std::unique_ptr<MappedWindow> MappedWindow::open(int fd) {
    std::call_once(handlerInstalled, installHandler);
    for (std::size_t slot = 0; slot < slotCount; ++slot) {
        bool free = false;
        if (slots[slot].taken.compare_exchange_strong(free, true)) {
            slots[slot].cutShort.store(false);
            return std::unique_ptr<MappedWindow>(new MappedWindow(fd, slot));
        }
    }
    return nullptr;
}

MappedWindow::~MappedWindow() {
    unmap();
    slots[slot_].taken.store(false);
}

int MappedWindow::map(std::int64_t start, std::size_t length) {
    unmap();
    void* const mapped = ::mmap(nullptr, length, PROT_READ, MAP_SHARED, fd_, static_cast<off_t>(start));
    if (mapped == MAP_FAILED) return errno;
    WindowSlot& slot = slots[slot_];
    slot.length.store(length);
    slot.start.store(reinterpret_cast<std::uintptr_t>(mapped));
    data_ = static_cast<const char*>(mapped);
    length_ = length;
    return 0;
}

void MappedWindow::reset() {
    unmap();
    slots[slot_].cutShort.store(false);
}

bool MappedWindow::cutShort() const { return slots[slot_].cutShort.load(); }

std::size_t MappedWindow::pageSize() {
    static const auto size = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    return size;
}

void MappedWindow::unmap() {
    if (data_ == nullptr) return;
    slots[slot_].start.store(0);
    ::munmap(const_cast<char*>(data_), length_);
    data_ = nullptr;
    length_ = 0;
}

}  // namespace kelpin
