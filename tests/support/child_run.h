#pragma once

#include <functional>
#include <string>

namespace kelpin::test {

// Who the child runs as. Root reads and writes everything whatever the
// permission bits say, so a case about them runs as the user nobody.
enum class RunAs { ThisUser, NotRoot };

struct ChildOutcome {
    bool finished = false;  // the work returned; otherwise `ending` says what happened
    std::string output;     // what the work returned
    std::string ending;     // "", or how the child ended otherwise
};

// Runs work in a forked child and hands back what it returned. The child is
// ended by SIGALRM after `seconds`, so a hang fails the test rather than
// stalling it, and whatever the work does to the process (limits, user,
// memory) stays in the child. With RunAs::NotRoot a root process's child
// becomes nobody first, so the current directory must be open to others.
ChildOutcome runInChild(const std::function<std::string()>& work, RunAs runAs = RunAs::ThisUser, unsigned seconds = 60);

}  // namespace kelpin::test
