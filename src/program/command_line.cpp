#include "program/command_line.h"

#include <cstdio>
#include <cwchar>
#include <string_view>

#include "console/console.h"
#include "console/cp437.h"
#include "console/escaped_text.h"
#include "program/standard_output.h"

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
    std::mbstate_t state{};
    while (!argument.empty()) {
        wchar_t character = 0;
        const std::size_t used = std::mbrtowc(&character, argument.data(), argument.size(), &state);
        if (used == 0 || used > argument.size()) return std::nullopt;
        const std::optional<unsigned char> byte = cp437ByteFor(static_cast<char32_t>(character));
        if (!byte) return std::nullopt;
        bytes.push_back(static_cast<char>(*byte));
        argument.remove_prefix(used);
    }
    return bytes;
}

// The command line with the list's name as the prompt would take it typed,
// or the misuse that keeps the argument from being one.
CommandLine withListName(CommandLine commandLine, std::string_view argument) {
    if (argument.empty()) return misuse("the file list's name is empty");
    std::optional<std::string> name = typedBytes(argument);
    if (!name) return misuse("the name " + std::string(argument) + " holds a character that cannot be typed");
    if (name->size() > Console::maxTypedLength) return misuse("the name is longer than the prompt takes");
    commandLine.listName = std::move(name);
    return commandLine;
}

CommandLine copyCommand(std::string_view destination, std::string_view listName) {
    if (destination.empty()) return misuse("the folder to copy to is empty");
    CommandLine copy = answer(CommandLine::Action::Copy);
    copy.destination = destination;
    return withListName(std::move(copy), listName);
}

}  // namespace

CommandLine readCommandLine(std::span<char* const> arguments) {
    if (arguments.empty()) return {};
    const std::string_view first = arguments.front();
    // After a command, every argument is an operand, a leading '-' or not.
    if (first == "--tags") {
        if (arguments.size() != 2) return misuse("--tags takes one file list's name");
        return withListName(answer(CommandLine::Action::Tags), arguments[1]);
    }
    if (first == "--copy") {
        if (arguments.size() != 3) return misuse("--copy takes a folder and a file list's name");
        return copyCommand(arguments[1], arguments[2]);
    }
    if (arguments.size() > 1) return misuse("more than one argument");
    if (first == "--help") return answer(CommandLine::Action::Help);
    if (first == "--version") return answer(CommandLine::Action::Version);
    if (first.starts_with('-')) return misuse("unknown option " + std::string(first));
    return withListName(answer(CommandLine::Action::Run), first);
}

// A key guide as well: the screens' letters are not those of a pager.
std::string usageText() {
    return "Usage: kelpin [FILE-LIST] | --tags FILE-LIST | --copy FOLDER FILE-LIST\n"
           "View, search and tag the file list of a bulletin-board system.\n"
           "Without FILE-LIST kelpin asks for its name; give -NAME as ./-NAME.\n"
           "\n"
           "Every answer is typed and ends with Enter, letters in either case:\n"
           "  main menu   A page, B search, C view tags, D print, F leave;\n"
           "              E erases the tags at once, without asking\n"
           "  page        A-T tags that line (Q too: it does not quit), X main menu,\n"
           "              Y next page (after the last page it leaves kelpin)\n"
           "  search hit  T tag, S skip, Q quit the search; any other answer (x, no) tags\n"
           "  not found   X quit; anything else asks for a name again\n"
           "Ctrl-U erases what was typed, Ctrl-W the last word.\n"
           "A key ends a wait or a message; Ctrl-L draws the screen again.\n"
           "\n"
           "Tagged lines go to the tag file beside the list (its name with the last four\n"
           "characters replaced by .TAG) or, where that folder cannot hold it, under\n"
           "$XDG_DATA_HOME/kelpin/tags/ (~/.local/share/kelpin/tags/) and the list's\n"
           "absolute folder; kelpin names that place on standard error as it ends.\n"
           "\n"
           "  --tags      write the list's tagged lines to standard output as text\n"
           "  --copy      copy the files the tagged lines name into FOLDER, never over one\n"
           "  --help      show this help and exit\n"
           "  --version   show the version and exit\n";
}

std::string versionText() { return "kelpin " KELPIN_VERSION "\n"; }

namespace {

int answerOnStandardOutput(const std::string& text) {
    StandardOutput output;
    output.add(text);
    output.flush();
    return 0;
}

}  // namespace

std::optional<int> answerWithoutRunning(const CommandLine& commandLine) {
    switch (commandLine.action) {
    case CommandLine::Action::Run:
    case CommandLine::Action::Tags:
    case CommandLine::Action::Copy: return std::nullopt;
    case CommandLine::Action::Help: return answerOnStandardOutput(usageText());
    case CommandLine::Action::Version: return answerOnStandardOutput(versionText());
    case CommandLine::Action::Misuse: break;
    }
    // The complaint may show the argument, which must not act on the terminal.
    std::fprintf(stderr, "kelpin: %s\n%s", escapedForTerminal(commandLine.complaint).c_str(), usageText().c_str());
    return 2;
}

}  // namespace kelpin
