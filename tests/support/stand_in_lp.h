#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include <sys/types.h>

namespace kelpin::test {

// A stand-in for the print spooler command `lp`, a shell script found first
// on PATH. Each run first records its process id.
class StandInLp {
public:
    enum class Behaviour {
        Prints,            // records its arguments and where its output goes, and keeps its input, see received()
        Fails,             // reads all its input, says why on its errors, then exits with status 1
        SaysMuchAndFails,  // writes 1 MiB of lines on its errors, reads all its input, exits with status 3
        IsKilled,          // reads all its input, then dies of SIGTERM
        StopsEarly,        // reads 16 bytes, then exits with status 0
        ReadsSlowly,       // reads 64 KiB every tenth of a second, then exits with status 0
        Missing,           // there is no lp on PATH at all
        Hangs,             // reads nothing and never ends
        IgnoresSignals,    // as Hangs, with SIGINT, SIGTERM and SIGHUP ignored
        WritesToTerminal,  // writes on /dev/tty, its output and its errors, then hangs
    };

    // First on this process's PATH while the object lives; the destructor
    // puts PATH back. It keeps its script and what it records in the
    // directory "stand-in-lp" of the current directory, so make a
    // test::TemporaryDirectory{test::asCurrentDirectory} first.
    explicit StandInLp(Behaviour behaviour);
    // For a program the test starts with searchPath() as its PATH; this
    // process's PATH is left alone. Script and records go into `directory`.
    StandInLp(Behaviour behaviour, std::string directory);
    ~StandInLp();
    StandInLp(const StandInLp&) = delete;
    StandInLp& operator=(const StandInLp&) = delete;

    // The stand-in's directory first, then this process's PATH (nothing else
    // for Missing, so that no real lp is found either).
    std::string searchPath() const;
    Behaviour behaviour() const { return behaviour_; }

    // The process id of the latest run, once it has started.
    std::optional<pid_t> pid() const;
    // For Prints: the bytes it has received; its arguments, one a line; and
    // where its standard output and error led, one a line.
    std::string received() const;
    std::string arguments() const;
    std::string outputs() const;
    // For WritesToTerminal, once it has tried: "written" or "refused".
    std::string terminalWrite() const;

    // What the process of a stand-in that hangs has, once it waits in its
    // sleep, as /proc shows it.
    struct Running {
        pid_t parent;
        pid_t session;
        pid_t processGroup;
        int terminal;                  // the controlling terminal's device number, 0 for none
        std::uint64_t ignoredSignals;  // bit n - 1 for signal n
        std::uint64_t blockedSignals;
        std::map<int, std::string> descriptors;  // what each open one leads to
    };
    std::optional<Running> running() const;
    // Whether the latest run has started and its process is gone.
    bool gone() const;

private:
    std::string directory_;
    Behaviour behaviour_;
    std::optional<std::string> previousPath_;
    bool ownsPath_;
};

}  // namespace kelpin::test
