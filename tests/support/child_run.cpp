/*
 * Runs a piece of work in a forked child and carries its text back through a pipe. The child
 * reports by exit status: 0 for work that returned, 2 for an exception, 3 when it could not change
 * user. The parent reads to the end of the pipe, then collects the status and turns it into the
 * outcome.
 */
#include "support/child_run.h"

#include <exception>

#include <grp.h>
#include <signal.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kelpin::test {

namespace {

constexpr uid_t nobody = 65534;

void writeAll(int fd, const std::string& text) {
    // A write may take only part of the text, so the next one goes on from there.
    for (std::size_t written = 0; written < text.size();) {
        const ssize_t put = ::write(fd, text.data() + written, text.size() - written);
        if (put <= 0) return;
        written += static_cast<std::size_t>(put);
    }
}

[[noreturn]] void runChild(int out, const std::function<std::string()>& work, RunAs runAs, unsigned seconds) {
    ::alarm(seconds);
    if (runAs == RunAs::NotRoot && ::geteuid() == 0) {
        // The order matters: once setuid has given up root, the process may no longer change its
        // groups.
        if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0) {
            writeAll(out, std::string("cannot become nobody: ") + ::strerror(errno));
            ::_exit(3);
        }
    }
    // No exception may leave here, or the forked copy would go on running the caller's test code.
    try {
        writeAll(out, work());
    } catch (const std::exception& error) {
        writeAll(out, std::string("exception: ") + error.what());
        ::_exit(2);
    } catch (...) {
        writeAll(out, "an exception that is no std::exception");
        ::_exit(2);
    }
    ::_exit(0);
}

}  // namespace

ChildOutcome runInChild(const std::function<std::string()>& work, RunAs runAs, unsigned seconds) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return {false, "", "no pipe"};
    const pid_t child = ::fork();
    if (child < 0) return {false, "", "no fork"};
    if (child == 0) {
        ::close(pipeEnds[0]);
        runChild(pipeEnds[1], work, runAs, seconds);
    }
    ::close(pipeEnds[1]);
    ChildOutcome outcome;
    char buffer[4096];
    // Reading comes before waiting: a child with more text than the pipe holds would block in its
    // write and never exit.
    for (;;) {
        const ssize_t got = ::read(pipeEnds[0], buffer, sizeof buffer);
        if (got > 0) {
            outcome.output.append(buffer, static_cast<std::size_t>(got));
        } else if (got == 0 || errno != EINTR) {
            break;
        }
    }
    ::close(pipeEnds[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        outcome.finished = true;
    } else if (WIFSIGNALED(status)) {
        outcome.ending = WTERMSIG(status) == SIGALRM ? "hung, ended by the alarm"
                                                     : std::string("killed by ") + ::strsignal(WTERMSIG(status));
    } else {
        // The output holds the reason the child wrote before exiting.
        outcome.ending = "exit status " + std::to_string(WEXITSTATUS(status)) + ": " + outcome.output;
    }
    return outcome;
}

}  // namespace kelpin::test
