#include "screens/browse/page_viewer.h"

#include <string>

#include "console/colours.h"
#include "state/tag_file_rules.h"
#include "state/text.h"

namespace kelpin {
namespace {

// A page line is its label and at most this much of the line, so it fills
// one row at most.
constexpr std::size_t shownWidth = 78;
// The tag confirmation's rows; fixed, so on a short page the question stays in view.
constexpr int blankedRow = 22;

void drawPage(Console& console, const PageBuffer& page) {
    for (int slot = 0; slot < page.filledCount; ++slot) {
        std::string row{static_cast<char>('A' + slot), ' '};
        row += firstChars(page.slots[slot].text, shownWidth);
        console.printLine(row);
    }
    console.setColour(colour::lightCyan, colour::black);
    console.printLine(pageChoicesLine);
}

// The line a whole, upper-cased answer names, or none: only a single letter
// of a slot that the page shows names one.
const HeldLine* taggedLine(const PageBuffer& page, const std::string& letter) {
    if (letter.size() != 1) return nullptr;
    const int slot = letter[0] - 'A';
    if (slot < 0 || slot >= page.filledCount) return nullptr;
    return &page.slots[slot];
}

}  // namespace

void readPage(TextFile& listFile, PageBuffer& page) {
    page.filledCount = 0;
    do {
        page.slots[page.filledCount] = listFile.readLine();
        ++page.filledCount;
    } while (page.filledCount < pageSize && !listFile.atEnd());
}

PageExit showPage(Session& session) {
    Console& console = session.console;
    for (;;) {
        drawPage(console, session.pageBuffer);
        const std::string answer = console.ask(pageQuestion);
        const std::string decision = upper(answer);
        if (decision == "Y") return PageExit::NextPage;
        if (decision == "X") return PageExit::Quit;
        if (answer.empty()) {
            console.beep();
        } else {
            tagByLetter(session, answer);
        }
        console.setColour(colour::lightGreen, colour::black);
        console.clearScreen();
    }
}

void tagByLetter(Session& session, std::string_view answer) {
    Console& console = session.console;
    console.moveTo(blankedRow, 1);
    console.setColour(colour::lightRed, colour::black);
    console.printLine(spaces(shownWidth));
    if (const HeldLine* line = taggedLine(session.pageBuffer, upper(answer))) {
        const std::vector<HeldLine> lines = linesTaggedWith(session.state, *line);
        console.printLine(lines.front().text);
        tagLines(session.state, lines);
    }
    reopenTagFile(session.state);
    console.pause(2);
}

}  // namespace kelpin
