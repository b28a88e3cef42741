#include "screens/tagfile/view_tag_file.h"

#include "console/colours.h"
#include "state/tag_file_rules.h"
#include "state/text.h"

namespace kelpin {

namespace {

// The first screen holds one line fewer than the later ones: after a
// page-full prompt the count starts again at 0, not at 1.
constexpr int pageFullCount = 23;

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

}  // namespace

NextScreen viewTagFile(Session& session) {
    Console& console = session.console;
    AppState& state = session.state;

    int lineCount = 0;
    console.setColour(colour::lightGreen, colour::black);
    console.clearScreen();

    // A second handle: tagFile stays open for appending and is untouched.
    session.tagViewerHandle = openForReading(state.tagPlace.name);
    TextFile& reader = session.tagViewerHandle;
    const ClosedOnUnwind guard(reader);
    for (;;) {
        int next = lineCount + 1;
        if (next == pageFullCount) {
            console.printLine(spaces(20) + "Rub A Key For More");
            console.pause(0);
            next = 0;
            console.clearScreen();
        }
        if (reader.atEnd()) break;
        console.printLine(reader.readLine().text);
        lineCount = next;
        // Tested before the next count update, so a last line that fills a
        // screen ends the viewing without a page-full prompt.
        if (reader.position() == reader.length() + 1) break;
    }
    reader.close();

    reopenTagFile(state);

    // Where the cursor stands: the row after the last one written.
    console.setColour(colour::lightRed, colour::black);
    console.printLine("Press Any Key To Continue!");
    console.pause(0);
    return NextScreen::MainMenu;
}

}  // namespace kelpin
