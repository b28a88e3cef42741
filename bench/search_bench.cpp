// The search through the real program against grep, and its peak memory.
//
//     search_bench <kelpin binary> [megabytes of the timed list] [runs]
//
// Makes a file list in a temporary directory, then, alternately, runs kelpin
// in a pseudo-terminal through the name prompt, B and a search for a string
// that occurs nowhere, timed from the Enter after the string until
// "End Of FIle" is on the screen, and `grep -F -i -c` for the same string on
// the same file. Prints every run and the median ratio kelpin / grep. Then
// compares kelpin's peak resident memory on a 1 GiB list with that on a
// 1 MiB list. Exits non-zero when a target is missed.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "file_list_generator.h"
#include "pty_session.h"
#include "support/temporary_directory.h"

namespace {

using kelpin::bench::absentString;
using kelpin::e2e::PtySession;
using kelpin::test::TemporaryDirectory;
using Clock = std::chrono::steady_clock;

constexpr double ratioTarget = 2.0;
constexpr long rssMarginKiB = 2048;
constexpr PtySession::Timeout searchTimeout{600'000};
constexpr const char* listName = "LIST.LST";
constexpr const char* searchPrompt = "Enter The String to Search For: ";

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

void require(bool condition, const std::string& what, const PtySession* session = nullptr) {
    if (condition) return;
    throw std::runtime_error(what + (session ? "\n" + session->screenText() : std::string()));
}

// The pid of our one child that runs `program` (the session forks it).
pid_t childRunning(const std::string& program) {
    const std::string self = std::to_string(getpid());
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        // pid (comm) state ppid ...
        const auto close = line.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 2));
        std::string state, parent;
        rest >> state >> parent;
        if (parent != self) continue;
        std::error_code error;
        const auto exe = std::filesystem::read_symlink(entry.path() / "exe", error);
        if (!error && exe == std::filesystem::canonical(program)) return std::stoi(name);
    }
    return -1;
}

// VmHWM: the peak resident set size so far, in KiB.
long peakResidentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}

struct KelpinRun {
    double seconds;
    long peakKiB;
};

// One whole journey: name prompt, B, the search, then F at the menu.
KelpinRun runKelpin(const std::string& kelpin, const std::string& directory) {
    PtySession session(kelpin, directory);
    require(session.waitForText("Enter the name of the file to search:"), "no name prompt", &session);
    session.type(std::string(listName) + "\r");
    require(session.waitForText("Rub A Key <A - F> ?"), "no main menu", &session);
    session.type("B\r");
    require(session.waitForText("Enter The String to Search For:"), "no search prompt", &session);
    session.type(absentString);
    require(session.waitUntil([&] { return session.rowText(10) == searchPrompt + std::string(absentString); }),
            "the search string was not echoed", &session);

    const Clock::time_point start = Clock::now();
    session.type("\r");
    require(session.waitForText("End Of FIle", searchTimeout), "the search did not end", &session);
    const double seconds = secondsSince(start);

    // The program stands in the pause after "End Of FIle": its peak is in.
    const long peakKiB = peakResidentKiB(childRunning(kelpin));
    session.type("x");
    require(session.waitForText("Rub A Key <A - F> ?"), "no main menu after the search", &session);
    session.type("F\r");
    const auto end = session.waitForExit();
    require(end && end->exited && end->code == 0, "kelpin did not end cleanly", &session);
    return {seconds, peakKiB};
}

// `grep -F -i -c` under the locale given; the count must be 0.
double runGrep(const std::string& file, const char* locale) {
    int output[2];
    require(pipe(output) == 0, "pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    std::string localeSetting = std::string("LC_ALL=") + locale;
    char* environment[] = {localeSetting.data(), nullptr};
    std::string program = "grep", fixed = "-F", ignoreCase = "-i", count = "-c", pattern = absentString, path = file;
    char* arguments[] = {program.data(), fixed.data(), ignoreCase.data(), count.data(), pattern.data(),
                         path.data(),    nullptr};

    const Clock::time_point start = Clock::now();
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, "grep", &actions, nullptr, arguments, environment);
    close(output[1]);
    require(spawned == 0, "cannot start grep");
    std::string counted;
    char buffer[64];
    for (ssize_t got; (got = read(output[0], buffer, sizeof buffer)) > 0;)
        counted.append(buffer, static_cast<std::size_t>(got));
    int status = 0;
    waitpid(pid, &status, 0);
    const double seconds = secondsSince(start);
    close(output[0]);
    posix_spawn_file_actions_destroy(&actions);
    require(counted == "0\n", std::string("grep counted ") + counted + " lines holding " + absentString);
    return seconds;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void makeList(const TemporaryDirectory& directory, std::uint64_t bytes) {
    kelpin::bench::writeFileList(directory.path() + "/" + listName, bytes);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <kelpin binary> [megabytes] [runs]\n", argv[0]);
        return 2;
    }
    const std::string kelpin = std::filesystem::canonical(argv[1]);
    const std::uint64_t megabytes = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 320;
    const int runs = argc > 3 ? std::atoi(argv[3]) : 7;
    signal(SIGPIPE, SIG_IGN);
    try {
        bool met = true;
        {
            TemporaryDirectory directory;
            makeList(directory, megabytes << 20);
            const std::string file = directory.path() + "/" + listName;
            std::printf("file list: %llu bytes in %s; search string \"%s\"\n",
                        static_cast<unsigned long long>(std::filesystem::file_size(file)), file.c_str(), absentString);
            runGrep(file, "C.UTF-8");  // the list into the page cache
            std::vector<double> ratios, ratiosC;
            for (int run = 1; run <= runs; ++run) {
                const double kelpinSeconds = runKelpin(kelpin, directory.path()).seconds;
                const double grepSeconds = runGrep(file, "C.UTF-8");
                const double grepCSeconds = runGrep(file, "C");
                ratios.push_back(kelpinSeconds / grepSeconds);
                ratiosC.push_back(kelpinSeconds / grepCSeconds);
                std::printf(
                    "run %d: kelpin %.3f s  grep (C.UTF-8) %.3f s  ratio %.2f  |  grep (C) %.3f s  ratio %.2f\n", run,
                    kelpinSeconds, grepSeconds, ratios.back(), grepCSeconds, ratiosC.back());
                std::fflush(stdout);
            }
            const double ratio = median(ratios);
            std::printf(
                "median ratio kelpin / grep: %.2f in kelpin's locale C.UTF-8 (target %.1f), %.2f against grep in the C "
                "locale\n",
                ratio, ratioTarget, median(ratiosC));
            met = met && ratio <= ratioTarget;
        }
        long peaks[2] = {};
        const std::uint64_t sizes[2] = {1ULL << 30, 1ULL << 20};
        for (int i = 0; i < 2; ++i) {
            TemporaryDirectory directory;
            makeList(directory, sizes[i]);
            peaks[i] = runKelpin(kelpin, directory.path()).peakKiB;
            require(peaks[i] > 0, "could not read kelpin's peak memory");
        }
        const long difference = peaks[0] - peaks[1];
        std::printf(
            "peak resident memory: %ld KiB searching 1 GiB, %ld KiB searching 1 MiB, difference %ld KiB (target %ld "
            "KiB)\n",
            peaks[0], peaks[1], difference, rssMarginKiB);
        met = met && difference <= rssMarginKiB;
        std::printf("%s\n", met ? "targets met" : "TARGET MISSED");
        return met ? 0 : 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "search_bench: %s\n", error.what());
        return 1;
    }
}
