/*
 * Starts a command with posix_spawnp, empties its standard output through a pipe, then reaps it
 * and reports time, output and exit code. The order matters: the parent drops its own write end
 * before reading, and reads to the end before it waits, since a command blocked on a full pipe
 * would never exit. With a sink the pipe carries nothing, so the loop ends without data and the
 * wait covers the rest of the run.
 */
#include "tool_run.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace kelpin::bench {

namespace {

// The result points into the strings of `texts`, which must outlive it unchanged; the null at the
// end is how exec finds the last entry.
std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> result;
    for (auto& text : texts) result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

}  // namespace

ToolRun runTool(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                const std::optional<std::string>& sink) {
    constexpr std::size_t keptOutput = 4096;
    constexpr std::size_t drainBuffer = 1 << 20;
    std::vector<std::string> argumentCopy = arguments, environmentCopy = environment;
    std::vector<char*> argv = pointers(argumentCopy), envp = pointers(environmentCopy);

    int output[2];
    if (pipe2(output, O_CLOEXEC) != 0) throw std::runtime_error("pipe: " + std::string(std::strerror(errno)));
    fcntl(output[0], F_SETPIPE_SZ, static_cast<int>(drainBuffer));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (sink) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, sink->c_str(), O_WRONLY, 0);
    } else {
        // The copy dup2 makes lacks close-on-exec, so it survives into the command while both
        // original pipe ends close.
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    }
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    // A signal ignored in the parent stays ignored across exec, hence the explicit reset.
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGXFSZ);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

    const auto start = std::chrono::steady_clock::now();
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
    // While the parent held this end open, read would never report the end of the output.
    close(output[1]);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0) {
        close(output[0]);
        throw std::runtime_error("cannot start " + arguments[0] + ": " + std::strerror(spawned));
    }
    ToolRun run{0, {}, 0, -1};
    const std::unique_ptr<char[]> buffer(new char[drainBuffer]);
    for (;;) {
        const ssize_t got = read(output[0], buffer.get(), drainBuffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        const auto size = static_cast<std::size_t>(got);
        // Two reads of 3000 bytes keep 3000 and then 1096, while outputBytes reaches 6000.
        if (run.output.size() < keptOutput)
            run.output.append(buffer.get(), std::min(size, keptOutput - run.output.size()));
        run.outputBytes += size;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    close(output[0]);
    if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    return run;
}

bool makeDiscardingDevice(const std::string& path) {
    // The null device's numbers on Linux.
    return ::mknod(path.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
}

}  // namespace kelpin::bench
