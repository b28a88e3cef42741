#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace kelpin::bench {

// What the kernel counts for a running process, read from /proc.

// The pid of this process's child that runs `program`, or -1.
pid_t childRunning(const std::string& program);

// VmHWM: the peak resident set size so far, in KiB.
long peakResidentKiB(pid_t pid);

// How often the process's threads have been put on a CPU (the third field
// of each /proc/PID/task/TID/schedstat): a process that sleeps without
// waking keeps it still.
std::uint64_t timesScheduled(pid_t pid);

// Voluntary and involuntary context switches of all its threads together.
std::uint64_t contextSwitches(pid_t pid);

// write()-family system calls made so far (syscw of /proc/PID/io).
std::uint64_t writeCalls(pid_t pid);

}  // namespace kelpin::bench
