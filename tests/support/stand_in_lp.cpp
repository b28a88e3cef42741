#include "support/stand_in_lp.h"

#include <cstdlib>
#include <filesystem>

#include "support/file_bytes.h"

namespace kelpin::test {

namespace {

std::string scriptBody(StandInLp::Behaviour behaviour, const std::string& directory) {
    switch (behaviour) {
    case StandInLp::Behaviour::Prints:
        return "printf '%s\\n' \"$@\" > '" + directory +
               "/arguments'\n"
               // Through a pipe: a redirection would change the shell's own fd 1.
               "readlink /proc/$$/fd/1 /proc/$$/fd/2 | cat > '" +
               directory +
               "/outputs'\n"
               "exec cat > '" +
               directory + "/received'\n";
    case StandInLp::Behaviour::Fails: return "cat > /dev/null\nexit 1\n";
    case StandInLp::Behaviour::IsKilled: return "cat > /dev/null\nkill -TERM $$\n";
    case StandInLp::Behaviour::StopsEarly: return "head -c 16 > /dev/null\nexit 0\n";
    case StandInLp::Behaviour::Missing: break;
    }
    return {};
}

}  // namespace

StandInLp::StandInLp(Behaviour behaviour) : directory_((std::filesystem::current_path() / "stand-in-lp").string()) {
    std::filesystem::create_directory(directory_);
    if (const char* path = std::getenv("PATH")) previousPath_ = path;

    if (behaviour == Behaviour::Missing) {
        // The real lp must not be found either.
        ::setenv("PATH", directory_.c_str(), 1);
        return;
    }
    const std::string script = directory_ + "/lp";
    writeBytes(script, "#!/bin/sh\n" + scriptBody(behaviour, directory_));
    std::filesystem::permissions(script, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                             std::filesystem::perms::group_exec);
    // The script's own commands (cat, head) come from the old PATH.
    const std::string path = directory_ + (previousPath_ ? ":" + *previousPath_ : "");
    ::setenv("PATH", path.c_str(), 1);
}

StandInLp::~StandInLp() {
    if (previousPath_) {
        ::setenv("PATH", previousPath_->c_str(), 1);
    } else {
        ::unsetenv("PATH");
    }
}

std::string StandInLp::received() const { return readBytes(directory_ + "/received"); }
std::string StandInLp::arguments() const { return readBytes(directory_ + "/arguments"); }
std::string StandInLp::outputs() const { return readBytes(directory_ + "/outputs"); }

}  // namespace kelpin::test
