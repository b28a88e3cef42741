/*
 * Draws the main menu and turns the user's answer into the next screen. One table, menuRows,
 * drives all of it: drawing, the question's letter range, the lookup of a single command's line
 * and the matching of the answer read the same entries, so they cannot disagree. Texts that hold a
 * file name are built from the state at each draw. showMainMenu first puts the list back to its
 * start and closes the tag viewer's handle, then draws and asks until an answer matches.
 */
#include "screens/main_menu.h"

#include <array>
#include <cstdlib>

#include "console/colours.h"
#include "console/fitted_name.h"
#include "state/tag_file_rules.h"
#include "state/text.h"

namespace kelpin {

namespace {

// The size figure: kilobytes, rounded up.
std::int64_t kilobytes(std::int64_t bytes) { return (bytes + 1023) / 1024; }

// Where a command's letter stands, and the width left to its text.
constexpr std::size_t commandIndent = 15;
// The letter part is 5 characters, so with the indent of 15 the text gets 20 columns less than the
// row; a longer text would run past its end.
constexpr std::size_t commandTextWidth = screenColumns - commandIndent - std::string_view("<A>  ").size();

// One command of the menu: the letter that chooses it, its row and colour, its
// text after the letter, and the screen it leads to. The question goes below
// the last row and names the letters from the first to the last, so a new
// command is one new entry here.
struct MenuRow {
    char letter;
    int row;
    int colour;
    // A plain function pointer, which lambdas without captures convert to, so the table can be
    // constexpr.
    std::string (*text)(const AppState& state);
    NextScreen next;
};

// The size must rise with a new entry: a spare slot would hold a null text function, which
// drawMenu would call.
constexpr std::array<MenuRow, 6> menuRows{{
    {'A', 9, colour::lightRed,
     [](const AppState& s) {
         return withNameFitted("View ", s.listName, " And Tag Files For Your List", commandTextWidth);
     },
     NextScreen::ViewAndTagList},
    {'B', 10, colour::brightWhite,
     [](const AppState& s) { return withNameFitted("Search For Any String In ", s.listName, "", commandTextWidth); },
     NextScreen::SearchList},
    {'C', 11, colour::lightBlue,
     [](const AppState& s) {
         return withNameFitted("View Your Tagged Information In ", shownTagName(s), "", commandTextWidth);
     },
     NextScreen::ViewTagFile},
    {'D', 12, colour::lightRed, [](const AppState&) { return std::string("Print Your Tagged Files To Local Printer"); },
     NextScreen::PrintTagFile},
    {'E', 13, colour::brightWhite,
     [](const AppState& s) { return withNameFitted("Erase Existing ", shownTagName(s), "", commandTextWidth); },
     NextScreen::EraseTagFile},
    {'F', 14, colour::lightBlue, [](const AppState&) { return std::string("Exit KelPin And Return To Dos"); },
     NextScreen::Closing},
}};

// Row 15, as the last entry stands on row 14; this holds only while the entries stay in row order.
constexpr int questionRow = menuRows.back().row + 1;

std::string commandLine(const MenuRow& command, const AppState& state) {
    return "<" + std::string(1, command.letter) + ">  " + command.text(state);
}

void drawMenu(Console& console, AppState& state) {
    console.clearScreen();
    console.setColour(colour::lightRed, colour::black);
    console.printLine(spaces(2) + std::string(mainMenuBanner));
    console.moveTo(3, 1);
    console.setColour(colour::brightWhite, colour::black);
    // A part of a kilobyte counts as a whole one: 1025 bytes give (1025 + 1023) / 1024 = 2, and an
    // empty list gives 0.
    console.printLine(centred(listStatusLine(state.listName, kilobytes(state.listFile.length()))));
    console.moveTo(5, 1);
    console.setColour(colour::lightGreen, colour::black);
    console.printLine(centred(tagTargetLine(shownTagName(state))));
    console.moveTo(7, 1);
    console.setColour(colour::brightWhite, colour::black);
    console.printLine(spaces(32) + std::string(mainMenuTitle));

    for (const MenuRow& command : menuRows) {
        console.moveTo(command.row, 1);
        console.setColour(command.colour, colour::black);
        console.printLine(spaces(commandIndent) + commandLine(command, state));
    }
}

}  // namespace

std::string listStatusLine(std::string_view listName, std::int64_t kilobytes) {
    return withNameFitted("KelPin Is Working On The ", listName,
                          " File.  File Size Is " + numberText(kilobytes) + " K!");
}

std::string tagTargetLine(std::string_view tagName) {
    return withNameFitted("KelPin Will Write Your Tagged Files To ", tagName, "!");
}

// The match is exact, so 'a' finds nothing where 'A' does.
std::string mainMenuCommand(char letter, const AppState& state) {
    for (const MenuRow& command : menuRows) {
        if (command.letter == letter) return commandLine(command, state);
    }
    return {};
}

std::string mainMenuQuestion() {
    return std::string("<?>  Rub A Key <") + menuRows.front().letter + " - " + menuRows.back().letter + "> ";
}

NextScreen showMainMenu(Session& session) {
    Console& console = session.console;
    AppState& state = session.state;
    for (;;) {
        // A command may leave the list partway through or at its end, where paging through it
        // would close at once, so each round starts it over.
        state.listFile.rewind();
        if (session.tagViewerHandle.isOpen()) session.tagViewerHandle.close();
        drawMenu(console, state);
        console.moveTo(questionRow, 16);
        console.setColour(colour::lightMagenta, colour::black);
        const std::string answer = upper(console.ask(mainMenuQuestion()));
        for (const MenuRow& command : menuRows) {
            // The whole answer is compared, so an empty one or "AB" chooses nothing.
            if (answer == std::string(1, command.letter)) return command.next;
        }
        console.beep();
    }
}

}  // namespace kelpin
