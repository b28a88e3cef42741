#include "files/printer_pipe.h"

#include <cerrno>
#include <csignal>
#include <string>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kelpin {

namespace {

// posix_spawn's attribute and file action objects, destroyed on every path.
struct SpawnSetup {
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_t actions;

    SpawnSetup() {
        posix_spawnattr_init(&attributes);
        posix_spawn_file_actions_init(&actions);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
};

// Starts `lp -s` reading from inputFd, its output going to /dev/null; returns
// 0 or the error that kept it from starting.
int spawnSpooler(int inputFd, pid_t& child) {
    SpawnSetup setup;
    // The command gets the usual signals: our ignored SIGPIPE and any mask
    // the console has set are not its business.
    sigset_t pipeOnly;
    sigemptyset(&pipeOnly);
    sigaddset(&pipeOnly, SIGPIPE);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&setup.attributes, &pipeOnly);
    posix_spawnattr_setsigmask(&setup.attributes, &none);
    posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    posix_spawn_file_actions_adddup2(&setup.actions, inputFd, STDIN_FILENO);
    posix_spawn_file_actions_addopen(&setup.actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&setup.actions, STDOUT_FILENO, STDERR_FILENO);

    char command[] = "lp";
    char silent[] = "-s";
    char* arguments[] = {command, silent, nullptr};
    return posix_spawnp(&child, command, &setup.actions, &setup.attributes, arguments, environ);
}

int waitForChild(pid_t child, int& status) {
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return errno;
    }
    return 0;
}

}  // namespace

PrinterPipe::PrinterPipe(std::string name) : Impl(std::move(name)) {
    std::signal(SIGPIPE, SIG_IGN);
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) throw fileError(name_, errno);
    UniqueFd readEnd(ends[0]);
    pipe_ = UniqueFd(ends[1]);
    if (const int error = spawnSpooler(readEnd.get(), child_)) {
        child_ = -1;
        throw FileError(name_ + ": cannot start lp: " + std::system_category().message(error));
    }
}

PrinterPipe::~PrinterPipe() { closeQuietly(); }

void PrinterPipe::close() {
    const int closeError = pipe_.close();
    int status = 0;
    const int waitError = waitForChild(std::exchange(child_, -1), status);
    if (waitError != 0) throw fileError(name_, waitError);
    if (closeError != 0) throw fileError(name_, closeError);
    if (WIFSIGNALED(status)) {
        throw FileError(name_ + ": lp was ended by signal " + std::to_string(WTERMSIG(status)));
    }
    if (WEXITSTATUS(status) != 0) {
        throw FileError(name_ + ": lp failed with exit status " + std::to_string(WEXITSTATUS(status)));
    }
}

void PrinterPipe::closeQuietly() noexcept {
    pipe_.close();
    if (child_ < 0) return;
    // The child is not yet reaped, so its pid cannot belong to anyone else.
    ::kill(child_, SIGKILL);
    int status = 0;
    waitForChild(std::exchange(child_, -1), status);
}

void PrinterPipe::writeLine(std::string_view text) { writeBytes(withLineEnd(text)); }

void PrinterPipe::writeLine(const LineBytes& line) {
    line.forEachPiece([this](std::string_view piece) { writeBytes(piece); });
    writeBytes("\r\n");
}

void PrinterPipe::writeBytes(std::string_view bytes) {
    if (const WriteOutcome outcome = writeAll(pipe_.get(), bytes); outcome.error != 0) {
        throw fileError(name_, outcome.error);
    }
}

}  // namespace kelpin
