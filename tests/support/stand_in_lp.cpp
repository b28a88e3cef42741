/*
 * Writes a shell script named lp into a directory, for each behaviour but Missing, and reads back
 * what its runs leave there. Object and script share nothing but the files in that directory, so a
 * getter called before its record exists gives an empty result. The one-argument constructor also
 * changes PATH, which the destructor undoes. running and gone go from the recorded process id to
 * the process itself, through Linux's /proc and signal 0.
 */
#include "support/stand_in_lp.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include <sys/syscall.h>

#include "support/file_bytes.h"

namespace kelpin::test {

namespace {

// A record the stand-in has not made yet holds nothing so far: a test may
// look while the stand-in is still starting.
std::string recordOf(const std::string& path) {
    std::error_code error;
    return std::filesystem::exists(path, error) ? readBytes(path) : std::string();
}

std::string scriptBody(StandInLp::Behaviour behaviour, const std::string& directory) {
    // The quote opened here is closed after each file name, as in "arguments'", so the directory
    // may hold blanks but no single quote.
    const std::string record = "'" + directory + "/";
    // Waits forever without reading; exec keeps the recorded process id.
    const std::string hang = "exec sleep 1000000\n";
    switch (behaviour) {
    case StandInLp::Behaviour::Prints:
        return "printf '%s\\n' \"$@\" > " + record +
               "arguments'\n"
               // Through a pipe: a redirection would change the shell's own fd 1.
               "readlink /proc/$$/fd/1 /proc/$$/fd/2 | cat > " +
               record + "outputs'\nexec cat > " + record + "received'\n";
    case StandInLp::Behaviour::Fails:
        return "cat > /dev/null\nprintf 'lp: the printer is out of paper\\n' >&2\nexit 1\n";
    // The errors are written before any input is read, and 1 MiB is more than a Linux pipe holds
    // by default. A caller that sends its input without draining the errors is stuck once both
    // pipes are full.
    case StandInLp::Behaviour::SaysMuchAndFails: return "yes wwwwwwww | head -c 1048576 >&2\ncat > /dev/null\nexit 3\n";
    case StandInLp::Behaviour::IsKilled: return "cat > /dev/null\nkill -TERM $$\n";
    case StandInLp::Behaviour::StopsEarly: return "head -c 16 > /dev/null\nexit 0\n";
    // A round that counts 0 bytes has met the end of the input: 200 KiB take four rounds, and the
    // fifth exits.
    case StandInLp::Behaviour::ReadsSlowly:
        return "while sleep 0.1; do [ \"$(head -c 65536 | wc -c)\" -gt 0 ] || exit 0; done\n";
    case StandInLp::Behaviour::Hangs: return hang;
    // Ignored signals stay ignored across exec, so the sleep ignores them too.
    case StandInLp::Behaviour::IgnoresSignals: return "trap '' INT TERM HUP\n" + hang;
    case StandInLp::Behaviour::WritesToTerminal:
        return "if printf 'LP WROTE ON THE TERMINAL\\n' 2> /dev/null > /dev/tty; then result=written; "
               "else result=refused; fi\n"
               "printf 'LP WROTE ON ITS OUTPUT\\n'\nprintf 'LP WROTE ON ITS ERRORS\\n' >&2\n"
               "echo $result > " +
               record + "terminal'\n" + hang;
    case StandInLp::Behaviour::Missing: break;
    }
    return {};
}

}  // namespace

StandInLp::StandInLp(Behaviour behaviour)
    : StandInLp(behaviour, (std::filesystem::current_path() / "stand-in-lp").string()) {
    // Set after the other constructor has saved the old PATH, which searchPath appends and the
    // destructor restores.
    ownsPath_ = true;
    ::setenv("PATH", searchPath().c_str(), 1);
}

StandInLp::StandInLp(Behaviour behaviour, std::string directory)
    : directory_(std::move(directory)), behaviour_(behaviour), ownsPath_(false) {
    std::filesystem::create_directories(directory_);
    if (const char* path = std::getenv("PATH")) previousPath_ = path;
    if (behaviour == Behaviour::Missing) return;
    const std::string script = directory_ + "/lp";
    // Each run overwrites the id of the one before. A body that ends in exec goes on as cat or
    // sleep under the same id.
    writeBytes(script, "#!/bin/sh\necho $$ > '" + directory_ + "/pid'\n" + scriptBody(behaviour, directory_));
    std::filesystem::permissions(script, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                             std::filesystem::perms::group_exec);
}

StandInLp::~StandInLp() {
    if (!ownsPath_) return;
    if (previousPath_) {
        ::setenv("PATH", previousPath_->c_str(), 1);
    } else {
        ::unsetenv("PATH");
    }
}

std::string StandInLp::searchPath() const {
    // The script's own commands (cat, head, sleep) come from the old PATH.
    if (behaviour_ == Behaviour::Missing || !previousPath_) return directory_;
    return directory_ + ":" + *previousPath_;
}

std::optional<pid_t> StandInLp::pid() const {
    std::error_code error;
    if (!std::filesystem::exists(directory_ + "/pid", error)) return std::nullopt;
    const std::string text = readBytes(directory_ + "/pid");
    // Written by the shell in one go, but perhaps not yet whole.
    if (text.empty() || text.back() != '\n') return std::nullopt;
    return static_cast<pid_t>(std::stol(text));
}

std::string StandInLp::received() const { return recordOf(directory_ + "/received"); }
std::string StandInLp::arguments() const { return recordOf(directory_ + "/arguments"); }
std::string StandInLp::outputs() const { return recordOf(directory_ + "/outputs"); }
std::string StandInLp::terminalWrite() const { return recordOf(directory_ + "/terminal"); }

std::optional<StandInLp::Running> StandInLp::running() const {
    const std::optional<pid_t> process = pid();
    if (!process) return std::nullopt;
    const std::string proc = "/proc/" + std::to_string(*process);
    // In the system call of its sleep, past whatever sleep opens as it starts.
    std::ifstream call(proc + "/syscall");
    long number = -1;
    // The file starts with the number of the system call the process is blocked in, or with the
    // word "running", which does not parse as a number.
    if (!(call >> number) || (number != SYS_clock_nanosleep && number != SYS_nanosleep)) return std::nullopt;

    Running state{};
    // The fields after the command's name, which is in parentheses.
    std::ifstream statLine(proc + "/stat");
    std::string stat((std::istreambuf_iterator<char>(statLine)), std::istreambuf_iterator<char>());
    // The name may itself hold a parenthesis, so the last one counts, and + 2 skips it and the
    // blank. "4711 (sleep) S 4700 4711 4650 0" is read from the S on: parent 4700, group 4711,
    // session 4650, no terminal.
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    char processState;
    fields >> processState >> state.parent >> state.processGroup >> state.session >> state.terminal;
    std::ifstream status(proc + "/status");
    for (std::string line; std::getline(status, line);) {
        // The mask is hexadecimal: signals 1, 2 and 15 set bits 0, 1 and 14, which reads as 4003.
        if (line.rfind("SigIgn:", 0) == 0) state.ignoredSignals = std::stoull(line.substr(7), nullptr, 16);
        if (line.rfind("SigBlk:", 0) == 0) state.blockedSignals = std::stoull(line.substr(7), nullptr, 16);
    }
    for (const auto& entry : std::filesystem::directory_iterator(proc + "/fd")) {
        std::error_code error;
        state.descriptors[std::stoi(entry.path().filename().string())] =
            std::filesystem::read_symlink(entry.path(), error).string();
    }
    return state;
}

bool StandInLp::gone() const {
    const std::optional<pid_t> process = pid();
    // Signal 0 delivers nothing and only asks whether the process exists. One that has ended still
    // exists until its parent has waited for it, so this stays false until then.
    return process && ::kill(*process, 0) != 0 && errno == ESRCH;
}

}  // namespace kelpin::test
