// The scan thread runs each piece begun exactly once, on itself or on the
// caller where it had not started it, passes on what the piece threw, and
// takes no asynchronous signal while it leaves its own faults to itself.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <stdexcept>
#include <thread>

#include <pthread.h>

#include "search/scan_thread.h"

namespace kelpin {
namespace {

TEST(ScanThread, RunsEachPieceBegunOnceAndNoneUnbegun) {
    int runs = 0;
    ScanThread thread([&] { ++runs; });
    thread.finish();
    EXPECT_EQ(runs, 0);
    for (int round = 1; round <= 200; ++round) {
        thread.begin();
        // Now at once, now after the thread had time to start it.
        if (round % 2 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
        thread.finish();
        ASSERT_EQ(runs, round);
    }
    thread.finish();
    EXPECT_EQ(runs, 200);
}

TEST(ScanThread, PassesOnWhatThePieceThrewAndGoesOn) {
    bool fail = true;
    ScanThread thread([&] {
        if (fail) throw std::runtime_error("piece failed");
    });
    thread.begin();
    EXPECT_THROW(thread.finish(), std::runtime_error);
    fail = false;
    thread.begin();
    EXPECT_NO_THROW(thread.finish());
}

TEST(ScanThread, TakesNoAsynchronousSignalButItsOwnFaults) {
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<int> onThread{0};
    bool terminationBlocked = true;
    bool faultBlocked = false;
    ScanThread thread([&] {
        if (std::this_thread::get_id() == caller) return;
        sigset_t mask;
        pthread_sigmask(SIG_BLOCK, nullptr, &mask);
        terminationBlocked = terminationBlocked && sigismember(&mask, SIGTERM) && sigismember(&mask, SIGINT);
        faultBlocked = faultBlocked || sigismember(&mask, SIGBUS) || sigismember(&mask, SIGSEGV);
        ++onThread;
    });
    for (int round = 0; round < 50 && onThread == 0; ++round) {
        thread.begin();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        thread.finish();
    }
    ASSERT_GT(onThread, 0) << "the thread never started a piece";
    EXPECT_TRUE(terminationBlocked);
    EXPECT_FALSE(faultBlocked);
}

}  // namespace
}  // namespace kelpin
