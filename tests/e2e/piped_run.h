#pragma once

// The real binary run as a shell runs it in a pipeline: no terminal, standard
// output and error read apart, standard input an empty pipe, every signal at
// its default and none blocked.
//
//     const PipedRun run = runPiped({KELPIN_BINARY, {"--tags", "files.lst"}, dir.path()});
//     EXPECT_EQ(run.status, 0);
//     EXPECT_EQ(run.out, "FILE1.ZIP  first\n");

#include <sys/types.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace kelpin::e2e {

struct PipedLaunch {
    PipedLaunch(std::string binary, std::vector<std::string> arguments, std::string workingDirectory = "",
                std::map<std::string, std::string> environment = {})
        : binary(std::move(binary)),
          arguments(std::move(arguments)),
          workingDirectory(std::move(workingDirectory)),
          environment(std::move(environment)) {}

    std::string binary;
    std::vector<std::string> arguments;  // after the program's name
    std::string workingDirectory;
    // Over childEnvironment's (pty_session.h).
    std::map<std::string, std::string> environment;
    // Standard output closed instead of a pipe.
    bool closedOutput = false;
    // Called with the program's process id once it runs, before its output
    // is read (which it must not fill meanwhile): to act on it as it runs.
    std::function<void(pid_t)> whileRunning;
};

struct PipedRun {
    int status = -1;  // the exit code; -1 when not ended by exit
    int signal = 0;   // the signal that ended it otherwise
    std::string out;
    std::string err;
};

// Runs it to its end (killed when its output stays silent for 60 s, so a
// hang fails on the status).
PipedRun runPiped(const PipedLaunch& launch);

}  // namespace kelpin::e2e
