#pragma once

#include <functional>
#include <thread>

namespace kelpin {

// Starts a thread that takes no asynchronous signal: those go to the thread
// that answers them (TerminalSignals' flags, its waits on the wake pipes); a
// fault of the thread's own (SIGBUS from a file cut short, SIGSEGV) stays
// its own. Throws std::system_error where no thread is to be had (a process
// limit).
std::thread signalFreeThread(std::function<void()> body);

}  // namespace kelpin
