#include "screens/tagfile/view_tag_file.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "console/colours.h"
#include "state/tag_file_rules.h"
#include "state/text.h"

namespace kelpin {

namespace {

// The first screen holds one line fewer than the later ones: after a
// page-full prompt the count starts again at 0, not at 1.
constexpr int pageFullCount = 23;

// The rows a screenful's lines may fill: those that short lines fill on a
// later screen, leaving the next row for the prompt. So the prompt never
// lands on row 25, which a terminal of 24 rows does not show.
constexpr int lastLineRow = 23;
constexpr std::int64_t screenfulBytes = std::int64_t{lastLineRow} * screenColumns;

// Whether a line of that length, begun at column 1 of the row, ends by the
// last row a screenful's lines may fill. An empty line takes a row too.
bool endsInTheScreenful(int firstRow, std::int64_t length) {
    const std::int64_t rows = std::max<std::int64_t>(1, (length + screenColumns - 1) / screenColumns);
    return firstRow + rows - 1 <= lastLineRow;
}

// Closes the viewer's reading handle when a viewing is left early (a failing
// read, the end of the run during a wait), so no handle outlives the
// viewing. Quietly: a reading handle has nothing unwritten to lose.
class ClosedOnUnwind {
public:
    explicit ClosedOnUnwind(TextFile& handle) : handle_(handle) {}
    ~ClosedOnUnwind() {
        if (handle_.isOpen()) handle_.closeQuietly();
    }
    ClosedOnUnwind(const ClosedOnUnwind&) = delete;
    ClosedOnUnwind& operator=(const ClosedOnUnwind&) = delete;

private:
    TextFile& handle_;
};

void waitForNextScreenful(Console& console) {
    console.printLine(spaces(20) + std::string(tagFileMoreLine));
    console.pause(0);
    console.clearScreen();
}

// A line longer than a screenful goes out a screenful at a time, a wait
// after each, so none of it scrolls away unseen; its bytes come from the
// file piece by piece, never held whole.
void printScreenfulByScreenful(Console& console, const HeldLine& line, const TextFile& reader) {
    std::int64_t onScreen = 0;
    const auto show = [&](std::string_view piece) {
        while (!piece.empty()) {
            if (onScreen == screenfulBytes) {
                waitForNextScreenful(console);
                onScreen = 0;
            }
            const auto part = piece.substr(0, static_cast<std::size_t>(std::min<std::int64_t>(
                                                  static_cast<std::int64_t>(piece.size()), screenfulBytes - onScreen)));
            console.printText(part);
            onScreen += static_cast<std::int64_t>(part.size());
            piece.remove_prefix(part.size());
        }
    };
    if (line.isWhole()) {
        show(line.text);
    } else {
        reader.copyBytes(line.start, line.length, show);
    }
    console.printLine("");
}

// The count of lines on the screen once the next is shown, after a wait
// for the next screenful where this one is full.
int countWithNext(Console& console, int lineCount) {
    const int next = lineCount + 1;
    if (next != pageFullCount) return next;
    waitForNextScreenful(console);
    return 0;
}

// Shows the tag file at the place; returns the count of lines on the screen.
int showTagFile(Session& session, const AppendPlace& place, int lineCount) {
    Console& console = session.console;
    // A second handle: tagFile stays open for appending and is untouched.
    session.tagViewerHandle = openForReading(place);
    TextFile& reader = session.tagViewerHandle;
    const ClosedOnUnwind guard(reader);
    for (;;) {
        int next = countWithNext(console, lineCount);
        if (reader.atEnd()) break;
        const HeldLine line = reader.readLine();
        // A line that would scroll rows not yet seen off the top waits for
        // the next screenful; one longer than a screenful starts one.
        const int firstRow = console.screen().cursorRow();
        if (firstRow > 1 && !endsInTheScreenful(firstRow, line.length)) {
            waitForNextScreenful(console);
            next = 0;
        }
        if (line.length > screenfulBytes) {
            printScreenfulByScreenful(console, line, reader);
        } else {
            console.printLine(line.text);
        }
        lineCount = next;
        // Tested before the next count update, so a last line that fills a
        // screen ends the viewing without a page-full prompt.
        if (reader.position() == reader.length() + 1) break;
    }
    reader.close();
    return lineCount;
}

}  // namespace

NextScreen viewTagFile(Session& session) {
    Console& console = session.console;
    AppState& state = session.state;

    int lineCount = 0;
    console.setColour(colour::lightGreen, colour::black);
    console.clearScreen();
    // Tags in two places: each file under the line that names its place.
    const bool named = state.tagPlaces.size() > 1;
    for (const AppendPlace& place : state.tagPlaces) {
        if (named) {
            lineCount = countWithNext(console, lineCount);
            console.printLine(tagPlaceLine(place));
        }
        lineCount = showTagFile(session, place, lineCount);
    }

    reopenTagFile(state);

    // Where the cursor stands: the row after the last one written.
    console.setColour(colour::lightRed, colour::black);
    console.printLine(tagFileEndLine);
    console.pause(0);
    return NextScreen::MainMenu;
}

}  // namespace kelpin
