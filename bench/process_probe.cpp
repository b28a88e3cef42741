/*
 * Finds a child process by its executable and reads its counters from the text files under /proc.
 * childRunning yields a pid that the other functions can take; single values go through
 * keyedNumber, while per-thread values are added up over the task folder. Nothing is kept between
 * calls, so an increase has to be worked out from two readings. A missing counter throws instead
 * of reading as zero.
 */
#include "process_probe.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>

namespace kelpin::bench {

namespace {

std::string procFile(pid_t pid, const char* name) { return "/proc/" + std::to_string(pid) + "/" + name; }

// The number after "key:" in a /proc file of such lines.
std::uint64_t keyedNumber(const std::string& path, std::string_view key) {
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        // The colon right after the key rules out longer keys with the same start. stoull skips
        // the blanks and stops at the unit: "VmHWM:   5120 kB" gives 5120.
        if (line.size() > key.size() && line.compare(0, key.size(), key) == 0 && line[key.size()] == ':') {
            return std::stoull(line.substr(key.size() + 1));
        }
    }
    throw std::runtime_error("no " + std::string(key) + " in " + path);
}

std::uint64_t keyedNumber(pid_t pid, const char* file, std::string_view key) {
    return keyedNumber(procFile(pid, file), key);
}

// The sum over every thread of the process (the search has one of its own
// beside the main thread while it runs) of what `read` reads of its folder.
template <typename Read>
std::uint64_t summedOverThreads(pid_t pid, Read read) {
    std::uint64_t sum = 0;
    // A thread that has ended is no longer listed, so its counts leave the sum, which can
    // therefore fall between two readings.
    for (const auto& task : std::filesystem::directory_iterator(procFile(pid, "task"))) sum += read(task.path());
    return sum;
}

}  // namespace

pid_t childRunning(const std::string& program) {
    const std::string self = std::to_string(getpid());
    // The exe link read below holds a resolved path, so the program's path must be resolved too
    // before they can be equal.
    const auto wanted = std::filesystem::canonical(program);
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        // pid (comm) state ppid ...
        const auto close = line.rfind(')');
        // A process that ended since the listing leaves the line empty and is passed over here.
        if (close == std::string::npos) continue;
        // The name may itself hold spaces or brackets, so fields are counted from the last
        // bracket: "42 (a) b) S 7" gives state S and parent 7.
        std::istringstream rest(line.substr(close + 2));
        std::string state, parent;
        rest >> state >> parent;
        if (parent != self) continue;
        // With an error code, a child that is gone or whose link cannot be read is skipped instead
        // of ending the scan.
        std::error_code error;
        const auto exe = std::filesystem::read_symlink(entry.path() / "exe", error);
        if (!error && exe == wanted) return std::stoi(name);
    }
    return -1;
}

long peakResidentKiB(pid_t pid) { return static_cast<long>(keyedNumber(pid, "status", "VmHWM")); }

std::uint64_t timesScheduled(pid_t pid) {
    return summedOverThreads(pid, [](const std::filesystem::path& task) {
        std::ifstream in(task / "schedstat");
        std::uint64_t onCpu = 0, waiting = 0, slices = 0;
        if (!(in >> onCpu >> waiting >> slices))
            throw std::runtime_error("cannot read " + (task / "schedstat").string());
        return slices;
    });
}

std::uint64_t contextSwitches(pid_t pid) {
    return summedOverThreads(pid, [](const std::filesystem::path& task) {
        const std::string status = task / "status";
        return keyedNumber(status, "voluntary_ctxt_switches") + keyedNumber(status, "nonvoluntary_ctxt_switches");
    });
}

std::uint64_t writeCalls(pid_t pid) { return keyedNumber(pid, "io", "syscw"); }

}  // namespace kelpin::bench
