/*
 * Builds a locale by running localedef as a child process and waiting for its end. The constructor
 * joins source and charmap into the name, which is also the folder localedef writes to inside the
 * temporary directory. The helper hands back a failure text, and the constructor throws it
 * together with the remedy unless it is empty.
 */
#include "support/built_locale.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace kelpin::test {

namespace {

constexpr const char* remedy =
    " (Debian's package locales brings the sources localedef needs, in /usr/share/i18n; "
    "scripts/setup.sh installs it)";

// Runs localedef with its output in a file of the directory; "" when it
// built the locale, otherwise what went wrong.
std::string runLocaledef(const std::string& directory, const std::string& source, const std::string& charmap,
                         const std::string& name) {
    const std::string log = directory + "/localedef.log";
    const std::string output = directory + "/" + name;
    // With --no-archive localedef writes a folder of files, which LOCPATH can lead to, instead of
    // adding to the system's archive.
    std::vector<std::string> arguments{"localedef", "--no-archive", "-i", source, "-f", charmap, output};
    std::vector<char*> argv;
    // These pointers lead into the strings of `arguments`, which must stay unchanged until the
    // spawn is done.
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Must come after the open: standard error then follows standard output into the log, where
    // the other order would leave it on the test's own output.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, "localedef", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns the error number itself, so errno is not consulted here.
    if (spawned != 0) return std::string("cannot run localedef: ") + std::strerror(spawned);

    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return std::string("waitpid: ") + std::strerror(errno);
    }
    // The exit status alone does not count as success; the character set's file must be there too.
    const bool built = WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
                       std::filesystem::exists(std::filesystem::path(output) / "LC_CTYPE");
    if (built) return "";
    std::string said;
    if (std::FILE* file = std::fopen(log.c_str(), "r")) {
        char buffer[4096];
        // Takes at most the first 4096 bytes of the log into the message.
        said.append(buffer, std::fread(buffer, 1, sizeof buffer, file));
        std::fclose(file);
    }
    return "localedef ended with status " + std::to_string(status) + ": " + said;
}

}  // namespace

BuiltLocale::BuiltLocale(std::string_view source, std::string_view charmap)
    : name_(std::string(source) + "." + std::string(charmap)) {
    const std::string failure = runLocaledef(directory_.path(), std::string(source), std::string(charmap), name_);
    if (!failure.empty()) throw std::runtime_error("cannot build the locale " + name_ + ": " + failure + remedy);
}

}  // namespace kelpin::test
