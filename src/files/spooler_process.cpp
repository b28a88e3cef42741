#include "files/spooler_process.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "console/terminal.h"
#include "console/terminal_signals.h"
#include "files/file_error.h"

namespace kelpin {

namespace {

using std::chrono::milliseconds;

// How long lp has to end after SIGTERM before SIGKILL follows.
constexpr milliseconds stopGrace{1000};
// How often a wait looks whether lp has ended, where no pidfd tells it.
constexpr milliseconds endLookInterval{20};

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

// How much of what lp says on its standard error a failure keeps.
constexpr std::size_t keptWords = 400;

// Starts `lp -s -t title` reading from inputFd and writing its errors to
// errorFd; 0 or the error that kept it from starting.
int spawnSpooler(int inputFd, int errorFd, const std::string& title, pid_t& child) {
    SpawnSetup setup;
    // Whatever this program ignores (SIGPIPE, SIGXFSZ) or blocks is not the
    // command's business; a session of its own has no controlling terminal.
    sigset_t every;
    sigfillset(&every);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&setup.attributes, &every);
    posix_spawnattr_setsigmask(&setup.attributes, &none);
    posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSID);

    posix_spawn_file_actions_adddup2(&setup.actions, inputFd, STDIN_FILENO);
    posix_spawn_file_actions_addopen(&setup.actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&setup.actions, errorFd, STDERR_FILENO);
    // Also any descriptor opened without O_CLOEXEC, the terminal's included.
    posix_spawn_file_actions_addclosefrom_np(&setup.actions, STDERR_FILENO + 1);

    std::string command = "lp";
    std::string spool = "-s";
    std::string titled = "-t";
    std::string jobTitle = title;
    char* arguments[] = {command.data(), spool.data(), titled.data(), jobTitle.data(), nullptr};
    return posix_spawnp(&child, command.c_str(), &setup.actions, &setup.attributes, arguments, environ);
}

int openEndDescriptor(pid_t child) {
#ifdef SYS_pidfd_open
    return static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
#else
    (void)child;
    return -1;
#endif
}

// Empties the signal wake-up pipe, so that a resize does not keep the wait
// awake; the signal's own flag stays set for the terminal to read.
void drainSignalWakeups(int wakeDescriptor) {
    char bytes[256];
    while (::read(wakeDescriptor, bytes, sizeof bytes) > 0) {
    }
}

// "" for exit status 0, otherwise what went wrong.
std::string endFailure(int status) {
    if (WIFSIGNALED(status)) {
        return "lp was ended by signal " + std::to_string(WTERMSIG(status)) + " (" + ::strsignal(WTERMSIG(status)) +
               ")";
    }
    if (WEXITSTATUS(status) != 0) return "lp failed with exit status " + std::to_string(WEXITSTATUS(status));
    return "";
}

}  // namespace

SpoolerProcess::SpoolerProcess(const std::string& name, const std::string& title, milliseconds stallLimit)
    : name_(name), stallLimit_(stallLimit) {
    // A command that stops reading makes writes fail instead of ending the
    // program; the command itself starts with SIGPIPE at its default.
    std::signal(SIGPIPE, SIG_IGN);
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) throw fileError(name_, errno);
    const UniqueFd readEnd(ends[0]);
    pipe_ = UniqueFd(ends[1]);
    if (::pipe2(ends, O_CLOEXEC) != 0) throw fileError(name_, errno);
    errors_ = UniqueFd(ends[0]);
    const UniqueFd errorWriteEnd(ends[1]);
    // Only our ends: lp reads and writes as any program does, blocking.
    if (::fcntl(pipe_.get(), F_SETFL, O_NONBLOCK) != 0 || ::fcntl(errors_.get(), F_SETFL, O_NONBLOCK) != 0) {
        throw fileError(name_, errno);
    }
    if (const int error = spawnSpooler(readEnd.get(), errorWriteEnd.get(), title, child_)) {
        child_ = -1;
        throw FileError(name_, "cannot start lp: " + std::system_category().message(error));
    }
    endDescriptor_ = UniqueFd(openEndDescriptor(child_));
}

SpoolerProcess::~SpoolerProcess() { stop(); }

void SpoolerProcess::send(std::string_view bytes) {
    auto deadline = Clock::now() + stallLimit_;
    while (!bytes.empty()) {
        if (pendingInterruptSignal() != 0) giveUp(Wakeup::Signal);
        const ssize_t put = ::write(pipe_.get(), bytes.data(), bytes.size());
        if (put > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(put));
            deadline = Clock::now() + stallLimit_;
            continue;
        }
        if (put < 0 && errno == EINTR) continue;
        // lp has closed its input: how it ends tells why.
        if (put < 0 && errno == EPIPE) failEndedEarly(deadline);
        if (put < 0 && errno != EAGAIN) failBecause(std::system_category().message(errno));
        switch (const Wakeup wakeup = await(true, true, deadline)) {
        case Wakeup::PipeWritable: break;
        case Wakeup::CommandEnded: failEndedEarly(deadline);
        case Wakeup::Signal:
        case Wakeup::TimedOut: giveUp(wakeup);
        }
    }
}

void SpoolerProcess::failEndedEarly(Clock::time_point deadline) {
    if (const Wakeup wakeup = await(false, true, deadline); wakeup != Wakeup::CommandEnded) giveUp(wakeup);
    reap();
    failBecause(status_ && !endFailure(*status_).empty() ? endFailure(*status_)
                                                         : "lp ended before it had read the whole job");
}

void SpoolerProcess::finish() {
    if (const int error = pipe_.close()) failBecause(std::system_category().message(error));
    const Wakeup wakeup = await(false, true, Clock::now() + stallLimit_);
    if (wakeup != Wakeup::CommandEnded) giveUp(wakeup);
    reap();
    if (!status_) failBecause("the exit status of lp was lost");
    if (const std::string failure = endFailure(*status_); !failure.empty()) failBecause(failure);
}

void SpoolerProcess::stop() noexcept {
    pipe_.close();
    if (child_ < 0) return;
    // lp leads a process group of its own (its session's): whatever it has
    // started goes with it. The group is signalled only while lp is not yet
    // reaped, so its number cannot belong to anyone else.
    signalCommand(SIGTERM);
    await(false, false, Clock::now() + stopGrace);
    signalCommand(SIGKILL);
    reap();
}

void SpoolerProcess::signalCommand(int signal) noexcept {
    if (::kill(-child_, signal) != 0) ::kill(child_, signal);
}

SpoolerProcess::Wakeup SpoolerProcess::await(bool forPipe, bool forSignals, Clock::time_point deadline) {
    for (;;) {
        if (forSignals && pendingInterruptSignal() != 0) return Wakeup::Signal;
        if (hasEnded()) return Wakeup::CommandEnded;
        const auto now = Clock::now();
        if (now >= deadline) return Wakeup::TimedOut;
        milliseconds wait = std::chrono::ceil<milliseconds>(deadline - now);
        if (!endDescriptor_.valid()) wait = std::min(wait, endLookInterval);
        // What lp says is read as it comes, so that lp never waits to say it.
        pollfd watched[] = {
            {forPipe ? pipe_.get() : -1, POLLOUT, 0},
            {endDescriptor_.get(), POLLIN, 0},
            {forSignals ? signalWakeDescriptor() : -1, POLLIN, 0},
            {errors_.get(), POLLIN, 0},
        };
        // A signal cuts the poll short (polls are never restarted).
        if (::poll(watched, std::size(watched), static_cast<int>(wait.count())) < 0 && errno != EINTR) {
            // Nothing to wait with: look again at short intervals.
            for (pollfd& one : watched) one.revents = 0;
            ::usleep(static_cast<useconds_t>(endLookInterval.count() * 1000));
        }
        if (watched[2].revents != 0) drainSignalWakeups(watched[2].fd);
        if (watched[3].revents != 0) readWhatLpSays();
        // An error or a hang-up on the pipe shows on the next write.
        if (watched[0].revents != 0) return Wakeup::PipeWritable;
    }
}

bool SpoolerProcess::hasEnded() {
    if (child_ < 0) return true;
    // WNOWAIT leaves it unreaped, so its number stays ours to signal.
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(child_), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
        return errno != EINTR;  // ECHILD: it is gone already
    }
    return info.si_pid != 0;
}

void SpoolerProcess::reap() noexcept {
    if (child_ < 0) return;
    int status = 0;
    pid_t reaped;
    do {
        reaped = ::waitpid(child_, &status, 0);
    } while (reaped < 0 && errno == EINTR);
    if (reaped == child_) status_ = status;
    child_ = -1;
    endDescriptor_.close();
}

void SpoolerProcess::giveUp(Wakeup why) {
    if (why == Wakeup::Signal) {
        const int signal = pendingInterruptSignal();
        stop();
        throw Interrupted{signal};
    }
    failBecause("lp neither read nor ended for " + std::to_string(stallLimit_.count()) + " ms");
}

void SpoolerProcess::readWhatLpSays() noexcept {
    char bytes[4096];
    for (;;) {
        const ssize_t got = ::read(errors_.get(), bytes, sizeof bytes);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            // Its end: nothing more to watch.
            if (got == 0) errors_.close();
            return;
        }
        const std::size_t room = keptWords - std::min(keptWords, said_.size());
        said_.append(bytes, std::min(room, static_cast<std::size_t>(got)));
    }
}

void SpoolerProcess::failBecause(const std::string& reason) {
    stop();
    readWhatLpSays();
    // One line: lp's lines are joined, its last line end dropped.
    std::string words = said_.substr(0, said_.find_last_not_of(" \r\n") + 1);
    for (std::size_t at = words.find('\n'); at != std::string::npos; at = words.find('\n', at))
        words.replace(at, 1, " / ");
    words.resize(std::min(words.size(), keptWords));
    throw FileError(name_, words.empty() ? reason : reason + "; lp said: " + words);
}

}  // namespace kelpin
