/*
 * Turns the program's arguments and two environment variables into a CommandLine, and answers the
 * ones that need no run. readCommandLine goes through the arguments once from left to right;
 * options set fields, while a command takes all that follows it and ends the reading. What is
 * wrong comes back as a CommandLine with the action Misuse and a complaint, not as an exception.
 * The code page has to be settled before a list's name is converted, since withListName turns the
 * name into that page's bytes. answerWithoutRunning then prints help, the version or the
 * complaint.
 */
#include "program/command_line.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string_view>

#include "console/code_page.h"
#include "console/console.h"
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

// Starts from a fresh CommandLine, so options read before the mistake are dropped and only the
// complaint is left to act on.
CommandLine misuse(std::string complaint) {
    CommandLine commandLine = answer(CommandLine::Action::Misuse);
    commandLine.complaint = std::move(complaint);
    return commandLine;
}

// The bytes the prompt would hold had the name been typed there; nothing when
// a character has no byte in the code page or the locale cannot decode it.
std::optional<std::string> typedBytes(std::string_view argument, const CodePage& page) {
    std::string bytes;
    // Zeroed, this is the initial conversion state; it is kept across the calls for encodings that
    // carry state from one character to the next.
    std::mbstate_t state{};
    while (!argument.empty()) {
        wchar_t character = 0;
        const std::size_t used = std::mbrtowc(&character, argument.data(), argument.size(), &state);
        // mbrtowc reports a bad or a cut-off sequence as (size_t)-1 or -2, both larger than any
        // remaining size, so the one comparison catches them; 0 means a null character. In a UTF-8
        // locale an é uses 2 bytes here and gives one byte, 0x82 in code page 850.
        if (used == 0 || used > argument.size()) return std::nullopt;
        const std::optional<unsigned char> byte = page.byteFor(static_cast<char32_t>(character));
        if (!byte) return std::nullopt;
        bytes.push_back(static_cast<char>(*byte));
        argument.remove_prefix(used);
    }
    return bytes;
}

// The command line with the list's name as the prompt would take it typed,
// or the misuse that keeps the argument from being one.
CommandLine withListName(CommandLine commandLine, std::string_view argument) {
    // Tested first because typedBytes gives an empty string for an empty argument, not nothing.
    if (argument.empty()) return misuse("the file list's name is empty");
    std::optional<std::string> name = typedBytes(argument, commandLine.codePage);
    if (!name) return misuse("the name " + std::string(argument) + " holds a character that cannot be typed");
    // The length is that of the converted name, one byte for each character, not that of the
    // argument, which may be longer in the locale's encoding.
    if (name->size() > Console::maxTypedLength) return misuse("the name is longer than the prompt takes");
    commandLine.listName = std::move(name);
    return commandLine;
}

CommandLine copyCommand(CommandLine copy, std::string_view destination, std::string_view listName) {
    // The folder is checked before the list's name, so where both are wrong the complaint is about
    // the folder. It keeps its own bytes and does not go through typedBytes.
    if (destination.empty()) return misuse("the folder to copy to is empty");
    copy.action = CommandLine::Action::Copy;
    copy.destination = destination;
    return withListName(std::move(copy), listName);
}

constexpr std::string_view codePageOption = "--code-page";
constexpr const char* codePageVariable = "KELPIN_CODE_PAGE";

std::optional<CodePage> pageNumbered(std::string_view text) {
    int number = 0;
    const char* const end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, number);
    // The whole text must be the number: "850x" stops at the x, " 850" and "+850" fail at their
    // first character, and a number too large for an int gives an error.
    if (text.empty() || error != std::errc{} || stop != end) return std::nullopt;
    return CodePage::numbered(number);
}

// `asked` is the option or the variable with its value, as given.
std::string unknownPage(const std::string& asked) {
    std::string known;
    for (const int number : knownCodePages()) known += (known.empty() ? "" : ", ") + std::to_string(number);
    return asked + " names no code page kelpin knows; it knows " + known;
}

// Where the arguments give no code page, the variable's.
std::optional<std::string> takeCodePageVariable(CommandLine& commandLine) {
    const char* const variable = std::getenv(codePageVariable);
    // The result is a complaint, so nothing means that all is well. A variable set to an empty
    // text counts as one that is not set.
    if (variable == nullptr || *variable == '\0') return std::nullopt;
    const std::optional<CodePage> page = pageNumbered(variable);
    if (!page) return unknownPage(std::string(codePageVariable) + "=" + variable);
    commandLine.codePage = *page;
    return std::nullopt;
}

}  // namespace

CommandLine readCommandLine(std::span<char* const> arguments) {
    // Answered before the environment is read, so an unknown page in KELPIN_CODE_PAGE cannot keep
    // the help from showing.
    if (arguments.size() == 1) {
        const std::string_view only = arguments.front();
        if (only == "--help") return answer(CommandLine::Action::Help);
        if (only == "--version") return answer(CommandLine::Action::Version);
    }
    CommandLine commandLine;
    // Once an option gives the page, the variable is not looked at, so a bad value in it does no
    // harm.
    bool pageGiven = false;
    // Kept as given until the loop ends, because --code-page may still follow the name, as in
    // "LIST --code-page 866", and decides its bytes.
    std::optional<std::string_view> listArgument;
    for (std::size_t at = 0; at < arguments.size(); ++at) {
        const std::string_view argument = arguments[at];
        // How many arguments follow this one: for "--copy OUT LIST" it is 2 at --copy.
        const std::size_t operands = arguments.size() - at - 1;
        // The "=" is part of the test, so "--code-pages" is not taken for this option and ends as
        // an unknown one.
        if (argument == codePageOption || argument.starts_with(std::string(codePageOption) + "=")) {
            std::string_view text;
            if (argument != codePageOption) {
                // Skips the "=" too: "--code-page=850" leaves "850". With nothing after the "="
                // the text is empty, which pageNumbered refuses.
                text = argument.substr(codePageOption.size() + 1);
            } else if (operands > 0) {
                // Moves the loop past the value, whatever it looks like: in "--code-page --fold"
                // the text is "--fold", which is refused as a page.
                text = arguments[++at];
            } else {
                return misuse(std::string(codePageOption) + " needs a code page's number");
            }
            const std::optional<CodePage> page = pageNumbered(text);
            if (!page) return misuse(unknownPage(std::string(codePageOption) + " " + std::string(text)));
            // Given twice, the later page replaces the earlier one, though both must be known.
            commandLine.codePage = *page;
            pageGiven = true;
            continue;
        }
        if (argument == "--fold") {
            commandLine.fold = true;
            continue;
        }
        if (argument == "--entries" || argument == "-e") {
            commandLine.entries = true;
            continue;
        }
        // After a command, every argument is an operand, a leading '-' or not.
        if (argument == "--tags" || argument == "--copy") {
            if (listArgument) return misuse(std::string(argument) + " takes the file list's name after it");
            // A command returns from inside the loop and never reaches the same step below it, so
            // the variable is read here, before the list's name is converted.
            if (!pageGiven) {
                if (std::optional<std::string> wrong = takeCodePageVariable(commandLine)) return misuse(*wrong);
            }
            if (argument == "--copy") {
                // The exact count also refuses options placed after the command: "--copy OUT LIST
                // --fold" has 3 operands.
                if (operands != 2) return misuse("--copy takes a folder and a file list's name");
                return copyCommand(std::move(commandLine), arguments[at + 1], arguments[at + 2]);
            }
            if (operands != 1) return misuse("--tags takes one file list's name");
            commandLine.action = CommandLine::Action::Tags;
            return withListName(std::move(commandLine), arguments[at + 1]);
        }
        // Reached only beside other arguments, since either one alone was answered at the top.
        if (argument == "--help" || argument == "--version") {
            return misuse(std::string(argument) + " takes no other argument");
        }
        // A lone "-" is refused here as well. An empty argument passes, is kept as the list's name
        // and is then refused by withListName.
        if (argument.starts_with('-')) return misuse("unknown option " + std::string(argument));
        if (listArgument) return misuse("more than one file list");
        listArgument = argument;
    }
    if (!pageGiven) {
        if (std::optional<std::string> wrong = takeCodePageVariable(commandLine)) return misuse(*wrong);
    }
    // Just the value "1" turns this on, and no value turns off what --entries has set. It is not
    // read for --tags and --copy, which have returned by now.
    if (const char* const variable = std::getenv("KELPIN_ENTRIES");
        variable != nullptr && variable == std::string_view("1")) {
        commandLine.entries = true;
    }
    // With no name the action is still Run and listName stays empty.
    if (!listArgument) return commandLine;
    return withListName(std::move(commandLine), *listArgument);
}

// A key guide as well: the screens' letters are not those of a pager.
std::string usageText() {
    return "Usage: kelpin [OPTIONS] [FILE-LIST | --tags FILE-LIST | --copy FOLDER FILE-LIST]\n"
           "View, search and tag a BBS file list or a whole disc (folder, ISO, ZIP, LHA).\n"
           "Without FILE-LIST kelpin asks for its name; give -NAME as ./-NAME.\n"
           "\n"
           "Every answer is typed and ends with Enter, letters in either case:\n"
           "  main menu   A page, B search, C view tags, D print, F leave;\n"
           "              E erases the tags at once, without asking\n"
           "  page        A-T tags that line (Q too: it does not quit), X main menu,\n"
           "              Y next page (after the last page it leaves kelpin)\n"
           "  search hit  T tag, S skip, Q quit the search; any other answer (x, no) tags\n"
           "  not found   X quit; anything else asks for a name again\n"
           "Ctrl-U erases the answer, Ctrl-W a word, Ctrl-L redraws; a key ends any wait.\n"
           "\n"
           "Tagged lines go to the tag file beside the list (its name with the last four\n"
           "characters replaced by .TAG) or, where that folder cannot hold it, under\n"
           "$XDG_DATA_HOME/kelpin/tags/ (~/.local/share/kelpin/tags/) and the list's\n"
           "absolute folder; kelpin names that place on standard error as it ends.\n"
           "  --code-page N lists in DOS code page N, such as 850 or 866 (KELPIN_CODE_PAGE)\n"
           "  --fold        the search takes letters beyond ASCII in either case too\n"
           "  -e, --entries hits and tags take a file's entry whole (KELPIN_ENTRIES=1)\n"
           "  --tags        write the list's tagged lines to standard output as text\n"
           "  --copy        copy the files the tagged lines name into FOLDER, never over one\n"
           "  --help        show this help and exit (--version: the version)\n";
}

// The literals are joined at compile time, so KELPIN_VERSION must be defined as a quoted string.
std::string versionText() { return "kelpin " KELPIN_VERSION "\n"; }

namespace {

int answerOnStandardOutput(const std::string& text) {
    StandardOutput output;
    output.add(text);
    // Flushed before the status is given, so that an answer that cannot be written leaves as an
    // exception and not as 0.
    output.flush();
    return 0;
}

}  // namespace

std::optional<int> answerWithoutRunning(const CommandLine& commandLine) {
    // Each action has its case and there is no default, which lets a compiler warn when an action
    // is added and not handled here.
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
    // Differs from the 1 that main gives for a failed run, so a script can tell wrong arguments
    // from a failure.
    return 2;
}

}  // namespace kelpin
