#include "screens/browse/search.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "console/colours.h"
#include "screens/browse/line_matcher.h"
#include "screens/browse/search_progress.h"
#include "screens/browse/search_rows.h"
#include "state/tag_file_rules.h"
#include "state/text.h"

namespace kelpin {

namespace {

// Lines between two chances for the console to show the progress.
constexpr std::uint32_t linesPerPresentCheck = 1024;

enum class Decision { Tag, Skip, Quit };

std::string askForSearchString(Console& console) {
    for (;;) {
        console.moveTo(searchRows::searchString, 1);
        console.setColour(colour::lightGreen, colour::black);
        std::string typed = console.readLine("Enter The String to Search For: ");
        if (!typed.empty()) return typed;
    }
}

// A line that names a file has a period among its first twelve characters.
bool isFileLine(std::string_view line) { return firstChars(line, 12).find('.') != std::string_view::npos; }

void showHit(Console& console, const std::string& shownString, const std::string& line, std::int64_t position,
             std::int64_t foundCount) {
    console.moveTo(searchRows::hitHeading, 1);
    console.setColour(colour::lightGreen, colour::black);
    console.printText("Found [ " + shownString);
    console.printLine(" ] At Byte " + numberText(position) + ".  " + shownString + " has been found " +
                      numberText(foundCount) + " time(s).");
    console.moveTo(searchRows::hitLine, 1);
    console.setColour(colour::brightWhite, colour::black);
    console.printLine(line + spaces(35));
}

Decision askAboutHit(Console& console) {
    for (;;) {
        console.moveTo(searchRows::hitChoices, 1);
        console.setColour(colour::lightGreen, colour::black);
        console.printLine("You May Press < T > To Tag For Your FileList < S > To Skip Or < Q > To Quit!");
        const std::string answer = upper(console.ask("What Do You Want To Do With This File"));
        if (answer == "T") return Decision::Tag;
        if (answer == "S") return Decision::Skip;
        if (answer == "Q") return Decision::Quit;
        // An empty answer asks again; any other tags, as T does.
        if (!answer.empty()) return Decision::Tag;
    }
}

void tagHit(Console& console, SearchProgress& progress, AppState& state, const std::string& line) {
    progress.blankQuestionRows();
    console.printLine(line);
    state.tagFile.writeLine(line);
    console.pause(2);
    console.moveTo(searchRows::taggedLine, 1);
    console.printLine(spaces(78));
    reopenTagFile(state);
}

}  // namespace

NextScreen searchList(Session& session) {
    Console& console = session.console;
    AppState& state = session.state;
    TextFile& list = state.listFile;

    console.clearScreen();
    const std::string searchString = askForSearchString(console);
    console.clearScreen();

    const std::string shownString = upper(searchString);
    LineMatcher matcher(searchString);
    SearchProgress progress(console, "Searching " + state.listName + " For [ " + shownString + " ] At Byte ");
    std::uint32_t linesWithoutMatch = 0;
    // Only reading moves the position, so it is taken once after each read.
    std::int64_t position = list.position();
    for (;;) {
        progress.blankQuestionRows();
        if (position == list.length() + 1) {
            console.printLine("End Of FIle");
            state.foundCount = 0;
            console.pause(2);
            return NextScreen::MainMenu;
        }
        const std::int64_t lineStart = position;
        const std::string_view read = list.readLineView();
        position = list.position();
        if (!matcher.holds(list, lineStart, read)) {
            progress.show(read, position);
            if (++linesWithoutMatch % linesPerPresentCheck == 0) console.presentIfDue();
            continue;
        }
        if (!isFileLine(read)) continue;
        const std::string line(read);

        ++state.foundCount;
        showHit(console, shownString, line, position, state.foundCount);
        switch (askAboutHit(console)) {
        case Decision::Tag: tagHit(console, progress, state, line); break;
        case Decision::Skip: break;
        case Decision::Quit: state.foundCount = 0; return NextScreen::MainMenu;
        }
    }
}

}  // namespace kelpin
