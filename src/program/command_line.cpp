/*
 * Turns the program's arguments into a CommandLine and answers those that need no run.
 * readCommandLine tests the argument in a fixed order and gives an action, with a complaint for a
 * misuse or a list name converted to code page 437 bytes for a run. answerWithoutRunning then
 * prints what was asked for and gives the exit status, or gives nothing when the program should
 * run.
 */
#include "program/command_line.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string_view>

#include "console/console.h"
#include "console/cp437.h"
#include "console/escaped_text.h"

#ifndef KELPIN_VERSION
#error "KELPIN_VERSION comes from the project's version in CMakeLists.txt"
#endif

namespace kelpin {

namespace {

CommandLine answer(CommandLine::Action action) {
    CommandLine commandLine;
    commandLine.action = action;
    return commandLine;
}

CommandLine misuse(std::string complaint) {
    CommandLine commandLine = answer(CommandLine::Action::Misuse);
    commandLine.complaint = std::move(complaint);
    return commandLine;
}

// The bytes the prompt would hold had the name been typed there; nothing when
// a character has no code page 437 byte or the locale cannot decode the name.
std::optional<std::string> typedBytes(std::string_view argument) {
    std::string bytes;
    // Carries the decoder's state from one character to the next; zeroed, it stands for the
    // initial state.
    std::mbstate_t state{};
    while (!argument.empty()) {
        wchar_t character = 0;
        const std::size_t used = std::mbrtowc(&character, argument.data(), argument.size(), &state);
        // mbrtowc reports a malformed or cut-off sequence as a size_t near the maximum, above the
        // argument's size, and a null character as 0. Going on after 0 would remove nothing and
        // loop for ever.
        if (used == 0 || used > argument.size()) return std::nullopt;
        const std::optional<unsigned char> byte = cp437ByteFor(static_cast<char32_t>(character));
        if (!byte) return std::nullopt;
        bytes.push_back(static_cast<char>(*byte));
        argument.remove_prefix(used);
    }
    return bytes;
}

}  // namespace

CommandLine readCommandLine(std::span<char* const> arguments) {
    // The default CommandLine is a Run without a name, so the prompt asks for it.
    if (arguments.empty()) return {};
    if (arguments.size() > 1) return misuse("more than one argument");
    const std::string_view argument = arguments.front();
    if (argument == "--help") return answer(CommandLine::Action::Help);
    if (argument == "--version") return answer(CommandLine::Action::Version);
    // Has to follow the two known options, which start with '-' as well.
    if (argument.starts_with('-')) return misuse("unknown option " + std::string(argument));
    // typedBytes would turn an empty argument into an empty name, not into a failure, so it is
    // refused here.
    if (argument.empty()) return misuse("the file list's name is empty");
    std::optional<std::string> name = typedBytes(argument);
    if (!name) return misuse("the name " + std::string(argument) + " holds a character that cannot be typed");
    // Counts converted bytes, one for each character: in a UTF-8 locale é takes two bytes in the
    // argument but adds one here.
    if (name->size() > Console::maxTypedLength) return misuse("the name is longer than the prompt takes");
    CommandLine run;
    run.listName = std::move(name);
    return run;
}

// A key guide as well: the screens' letters are not those of a pager.
std::string usageText() {
    return "Usage: kelpin [FILE-LIST]\n"
           "View, search and tag the file list of a bulletin-board system.\n"
           "Without FILE-LIST kelpin asks for the list's name; a name that starts\n"
           "with '-' can be given as ./-NAME.\n"
           "\n"
           "Every answer is typed and ends with Enter, letters in either case:\n"
           "  main menu   A page, B search, C view tags, D print, F leave;\n"
           "              E erases the tags at once, without asking\n"
           "  page        A-T tags that line (Q too: it does not quit), X main menu,\n"
           "              Y next page (after the last page it leaves kelpin)\n"
           "  search hit  T tag, S skip, Q quit the search; any other answer (x, no) tags\n"
           "  not found   X quit; anything else asks for a name again\n"
           "A key ends a wait or a message; Ctrl-L draws the screen again.\n"
           "\n"
           "Tagged lines go to the tag file beside the list: the list's name with its\n"
           "last four characters replaced by .TAG. Where the list's folder cannot hold\n"
           "it, to $XDG_DATA_HOME/kelpin/tags/ (~/.local/share/kelpin/tags/) followed\n"
           "by the list's absolute folder and the tag name; kelpin names that place on\n"
           "standard error as it ends.\n"
           "\n"
           "  --help     show this help and exit\n"
           "  --version  show the version and exit\n";
}

// Adjacent literals are joined when compiled, so KELPIN_VERSION has to expand to a quoted string.
std::string versionText() { return "kelpin " KELPIN_VERSION "\n"; }

namespace {

// An answer that did not reach standard output (closed, a full disk) is a
// failure, not a success.
int answerOnStandardOutput(const std::string& text) {
    // fputs may only fill the buffer, so a full disk can show first at the flush. When fputs fails
    // the flush is skipped, which leaves errno as the failed call set it.
    if (std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0) return 0;
    std::fprintf(stderr, "kelpin: cannot write to standard output: %s\n", std::strerror(errno));
    return 1;
}

}  // namespace

std::optional<int> answerWithoutRunning(const CommandLine& commandLine) {
    switch (commandLine.action) {
    case CommandLine::Action::Run: return std::nullopt;
    case CommandLine::Action::Help: return answerOnStandardOutput(usageText());
    case CommandLine::Action::Version: return answerOnStandardOutput(versionText());
    case CommandLine::Action::Misuse: break;
    }
    // The complaint may show the argument, which must not act on the terminal.
    std::fprintf(stderr, "kelpin: %s\n%s", escapedForTerminal(commandLine.complaint).c_str(), usageText().c_str());
    // Tells a misuse apart from 1, the status when an answer could not be written.
    return 2;
}

}  // namespace kelpin
