#pragma once

// Runs of the real program as another user than the test's (which runs as
// root): the unprivileged user nobody, through setpriv, with files given to
// that user or kept from it.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "pty_session.h"

namespace kelpin::e2e {

inline constexpr uid_t nobody = 65534;

// "" where the machine has no setpriv.
inline std::string setprivPath() {
    for (const char* folder : {"/usr/bin", "/bin"}) {
        const std::string candidate = std::string(folder) + "/setpriv";
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return "";
}

// Why the test cannot run the program as nobody; "" when it can.
inline std::string whyNotAsNobody() {
    if (::geteuid() != 0) return "needs root to run the program as another user";
    if (setprivPath().empty()) return "no setpriv";
    return "";
}

// The launch's arguments for setpriv, which starts the program (or one that
// starts it) as nobody with the arguments after it: start setprivPath()
// with it.
inline Launch asNobody(Launch launch, const std::string& program = KELPIN_BINARY) {
    launch.arguments.insert(launch.arguments.begin(),
                            {"--reuid=65534", "--regid=65534", "--clear-groups", "--", program});
    return launch;
}

inline void giveToNobody(const std::string& path, mode_t mode) {
    ASSERT_EQ(::lchown(path.c_str(), nobody, nobody), 0) << path;
    ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
}

}  // namespace kelpin::e2e
