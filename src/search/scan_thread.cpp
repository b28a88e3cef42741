#include "search/scan_thread.h"

#include <chrono>
#include <csignal>
#include <system_error>
#include <utility>

#include <pthread.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace kelpin {

namespace {

// The next piece comes as soon as the caller is through the one before,
// well within this: a while of spinning spares the sleep and the wake.
constexpr auto spinFor = std::chrono::milliseconds(1);

void pause() {
#if defined(__x86_64__)
    _mm_pause();
#endif
}

// Waits while the phase is one of the two, spinning first; returns the
// phase it became.
int waitWhile(std::atomic<int>& phase, int one, int other) {
    const auto spinUntil = std::chrono::steady_clock::now() + spinFor;
    for (int spins = 0;; ++spins) {
        const int now = phase.load(std::memory_order_acquire);
        if (now != one && now != other) return now;
        if (spins % 64 == 63 && std::chrono::steady_clock::now() >= spinUntil) break;
        pause();
    }
    for (;;) {
        const int now = phase.load(std::memory_order_acquire);
        if (now != one && now != other) return now;
        phase.wait(now, std::memory_order_acquire);
    }
}

void runCatching(const std::function<void()>& piece, std::exception_ptr& error) {
    try {
        piece();
    } catch (...) {
        error = std::current_exception();
    }
}

}  // namespace

ScanThread::~ScanThread() {
    if (!thread_.joinable()) return;
    int unstarted = posted;
    phase_.compare_exchange_strong(unstarted, idle, std::memory_order_acq_rel);
    waitWhile(phase_, running, running);
    phase_.store(stopping, std::memory_order_release);
    phase_.notify_one();
    thread_.join();
}

bool ScanThread::started() {
    if (thread_.joinable()) return true;
    if (noThread_) return false;
    // Signals sent to the process go to the thread that answers them; a fault
    // of this thread's own (SIGBUS from a list cut short) stays its own.
    sigset_t asynchronous;
    sigfillset(&asynchronous);
    for (const int fault : {SIGBUS, SIGSEGV, SIGFPE, SIGILL, SIGTRAP, SIGSYS}) sigdelset(&asynchronous, fault);
    sigset_t previous;
    pthread_sigmask(SIG_BLOCK, &asynchronous, &previous);
    try {
        thread_ = std::thread([this] { run(); });
    } catch (const std::system_error&) {
        noThread_ = true;
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return !noThread_;
}

void ScanThread::begin() {
    error_ = nullptr;
    begun_ = true;
    if (!started()) return;
    phase_.store(posted, std::memory_order_release);
    phase_.notify_one();
}

void ScanThread::finish() {
    if (!std::exchange(begun_, false)) return;
    if (!started()) {
        runCatching(piece_, error_);
    } else {
        int unstarted = posted;
        if (phase_.compare_exchange_strong(unstarted, idle, std::memory_order_acq_rel)) {
            runCatching(piece_, error_);
        } else {
            waitWhile(phase_, running, running);
            phase_.store(idle, std::memory_order_relaxed);
        }
    }
    if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
}

void ScanThread::run() {
    while (waitWhile(phase_, idle, done) == posted) {
        int unstarted = posted;
        // Taken back meanwhile: the caller runs it.
        if (!phase_.compare_exchange_strong(unstarted, running, std::memory_order_acq_rel)) continue;
        runCatching(piece_, error_);
        phase_.store(done, std::memory_order_release);
        phase_.notify_one();
    }
}

}  // namespace kelpin
