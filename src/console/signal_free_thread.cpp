/*
 * Blocks signals in the calling thread just while the new one is created, since the mask is
 * inherited, then restores the caller's mask on success and on failure alike.
 */
#include "console/signal_free_thread.h"

#include <csignal>

#include <pthread.h>

namespace kelpin {

std::thread signalFreeThread(std::function<void()> body) {
    // A new thread starts with its creator's mask.
    sigset_t asynchronous;
    sigfillset(&asynchronous);
    // Linux kills the process outright when a fault's signal is blocked.
    for (const int fault : {SIGBUS, SIGSEGV, SIGFPE, SIGILL, SIGTRAP, SIGSYS}) sigdelset(&asynchronous, fault);
    sigset_t previous;
    pthread_sigmask(SIG_BLOCK, &asynchronous, &previous);
    try {
        std::thread thread(std::move(body));
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        return thread;
    } catch (...) {
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
        throw;
    }
}

}  // namespace kelpin
