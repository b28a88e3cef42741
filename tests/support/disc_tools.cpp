/*
 * Builds sample trees and disc images for tests by writing files and running outside tools.
 * runTool spawns the tool with both output streams on one pipe, collects what it says, then checks
 * its exit status. makeIsoImage goes through it, so a failed image throws with the tool's own
 * words.
 */
#include "support/disc_tools.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace kelpin::test {

void runTool(const std::vector<std::string>& arguments, const std::string& workDir) {
    int output[2];
    if (::pipe(output) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    posix_spawn_file_actions_adddup2(&actions, output[1], 2);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    const int started = ::posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(output[1]);
    // Read to the end before waiting: a tool that fills the pipe would otherwise block while the
    // parent waits for it. The end comes only because the parent has closed its own write end.
    std::string said;
    char buffer[4096];
    for (ssize_t count; (count = ::read(output[0], buffer, sizeof buffer)) > 0;) said.append(buffer, count);
    ::close(output[0]);
    if (started != 0) throw std::runtime_error(arguments[0] + " did not start");
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(arguments[0] + " failed: " + said);
}

void writeTreeFile(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

void makeIsoImage(const std::string& folder, const std::string& image) {
    // The tool resolves relative names from the folder's parent.
    runTool({"genisoimage", "-quiet", "-R", "-J", "-o", image, folder}, folder + "/..");
}

}  // namespace kelpin::test
