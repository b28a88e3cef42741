#pragma once

#include <atomic>
#include <exception>
#include <functional>
#include <thread>
#include <utility>

namespace kelpin {

// A thread of the search's own that runs one piece of scanning at a time
// beside the caller's thread. It does nothing else: it takes no asynchronous
// signal (those stay with the thread that answers them), and the caller
// waits for each piece before the bytes it reads can change. A piece the
// thread has not started when the caller wants it (a busy machine has not
// given the thread a processor yet) the caller runs itself, so that sharing
// never makes the search slower than going alone; so it does without a
// thread to be had (a process limit).
class ScanThread {
public:
    // The piece the thread runs each time it is begun.
    explicit ScanThread(std::function<void()> piece) : piece_(std::move(piece)) {}
    // Waits for the piece in hand, then ends the thread.
    ~ScanThread();
    ScanThread(const ScanThread&) = delete;
    ScanThread& operator=(const ScanThread&) = delete;

    // Starts the piece.
    // Requires: the run before has been finished.
    // Thread: begin and finish from one thread, the caller's.
    void begin();
    // The piece begun, if any, done: waited for, or run here where the
    // thread has not started it.
    // Throws: what the piece threw.
    void finish();

private:
    enum Phase : int { idle, posted, running, done, stopping };
    void run();
    bool started();

    std::thread thread_;
    bool noThread_ = false;
    bool begun_ = false;
    const std::function<void()> piece_;
    std::atomic<int> phase_{idle};
    std::exception_ptr error_;
};

}  // namespace kelpin
