#pragma once

#include <optional>
#include <span>
#include <string>

#include "console/code_page.h"

namespace kelpin {

// What the arguments after the program's name ask for.
struct CommandLine {
    enum class Action { Run, Help, Version, Tags, Copy, Misuse };
    Action action = Action::Run;
    // With Run: the first answer to the name prompt; with Tags and Copy, the
    // list whose tags they take. As the bytes typing it would give (in the
    // code page), not yet upper-cased.
    std::optional<std::string> listName;
    // With Copy: the folder the tagged files go to, as given (a path of this
    // system, in the locale's encoding).
    std::string destination;
    // With Run, Tags and Copy: the lists' code page, from --code-page or
    // KELPIN_CODE_PAGE.
    CodePage codePage;
    // With Run: --fold, the search takes the code page's letters beyond
    // ASCII in either case too.
    bool fold = false;
    // With Run: whether a file's description lines go with its file line,
    // from --entries, -e or KELPIN_ENTRIES=1.
    bool entries = false;
    // With Misuse: what is wrong, one line.
    std::string complaint;
};

// Reads the arguments: none or a list's name, --tags NAME or --copy DEST
// NAME, each after any --code-page N, --fold and --entries (-e); --help or
// --version alone. Where no --code-page is given, KELPIN_CODE_PAGE. A list name is in the locale's
// encoding (LC_CTYPE must be set from the environment first); a character
// that cannot be typed at the prompt, an empty name or one longer than the
// prompt takes is a misuse, and so is a code page kelpin does not know.
CommandLine readCommandLine(std::span<char* const> arguments);

std::string usageText();
std::string versionText();

// For help, version and a misuse, prints the answer (help and version on
// standard output, a misuse and the usage on standard error) and gives the
// exit status; nothing for the actions that run. An answer that cannot be
// written throws std::runtime_error.
std::optional<int> answerWithoutRunning(const CommandLine& commandLine);

}  // namespace kelpin
