#include "screens/browse/search.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/colours.h"
#include "console/fitted_name.h"
#include "screens/browse/search_progress.h"
#include "screens/browse/search_rows.h"
#include "search/file_entries.h"
#include "search/list_scanner.h"
#include "state/tag_file_rules.h"
#include "state/text.h"

namespace kelpin {

namespace {

enum class Decision { Tag, Skip, Quit };

std::string askForSearchString(Console& console) {
    for (;;) {
        console.moveTo(searchRows::searchString, 1);
        console.setColour(colour::lightGreen, colour::black);
        std::string typed = console.readLine(searchPrompt);
        if (!typed.empty()) return typed;
    }
}

// What a hit offers: the file line, and with --entries, where the hit lies
// in the file's description, that line too.
struct Offer {
    HeldLine fileLine;
    std::optional<std::string> descriptionLine;
};

// The offer a hit makes, or none for one passed over: a hit that names no
// file, or with --entries one in the entry offered last (an entry is offered
// once, at its first hit). A description line of no entry is taken as it
// would be without --entries.
std::optional<Offer> offerOf(AppState& state, const HeldLine& line, std::optional<std::int64_t>& lastEntry) {
    if (state.entries && isDescriptionLine(line.text)) {
        if (std::optional<HeldLine> fileLine = entryFileLine(state.listFile, line)) {
            if (fileLine->start == lastEntry) return std::nullopt;
            lastEntry = fileLine->start;
            return Offer{std::move(*fileLine), line.text};
        }
    }
    if (!(state.entries ? namesAFile(state.listFile, line) : isFileLine(line.text))) return std::nullopt;
    lastEntry = line.start;
    return Offer{line, std::nullopt};
}

void showHit(Console& console, const AppState& state, const std::string& shownString, const Offer& offer,
             std::int64_t position) {
    if (state.entries) {
        // An earlier entry's description line goes; the file line may wrap onto its row.
        console.moveTo(searchRows::hitDescriptionLine, 1);
        console.setColour(colour::lightGreen, colour::black);
        console.printLine(spaces(78));
    }
    const std::int64_t foundCount = state.foundCount;
    console.moveTo(searchRows::hitHeading, 1);
    console.setColour(colour::lightGreen, colour::black);
    console.printLine(hitHeading(shownString, position, foundCount));
    console.moveTo(searchRows::hitLine, 1);
    console.setColour(colour::brightWhite, colour::black);
    console.printLine(offer.fileLine.text + spaces(35));
    if (offer.descriptionLine) {
        console.moveTo(searchRows::hitDescriptionLine, 1);
        console.printLine(*offer.descriptionLine + spaces(35));
    }
}

Decision askAboutHit(Console& console) {
    for (;;) {
        console.moveTo(searchRows::hitChoices, 1);
        console.setColour(colour::lightGreen, colour::black);
        console.printLine(hitChoicesLine);
        const std::string answer = upper(console.ask(hitQuestion));
        if (answer == "T") return Decision::Tag;
        if (answer == "S") return Decision::Skip;
        if (answer == "Q") return Decision::Quit;
        // An empty answer asks again; any other tags, as T does.
        if (!answer.empty()) return Decision::Tag;
    }
}

void tagHit(Console& console, SearchProgress& progress, AppState& state, const HeldLine& line) {
    progress.blankQuestionRows();
    console.printLine(line.text);
    tagLines(state, linesTaggedWith(state, line));
    console.pause(2);
    console.moveTo(searchRows::taggedLine, 1);
    console.printLine(spaces(78));
    reopenTagFile(state);
}

// The lines passed over, as drawing each in turn would show them: the
// question rows blanked, then the progress display. A present shows the
// stretch whole, as drawing every line of it would have left the screen.
class ProgressLines final : public PassedLines {
public:
    ProgressLines(Console& console, SearchProgress& progress)
        : PassedLines(SearchProgress::coveringLine), console_(console), progress_(progress) {}
    void pass(const std::vector<PassedLine>& lines) override {
        // None yet: a line is being read, after the rows were blanked for it.
        if (lines.empty()) progress_.blankQuestionRows();
        console_.drawWithoutPresents([&] {
            for (const PassedLine& line : lines) {
                progress_.blankQuestionRows();
                progress_.show(line.text, line.position);
            }
        });
        console_.presentIfDue();
    }
    std::size_t longestCoveredBy(std::size_t length) const override { return progress_.longestCoveredBy(length); }

private:
    Console& console_;
    SearchProgress& progress_;
};

}  // namespace

std::string progressHeading(std::string_view listName, std::string_view shownString, std::int64_t listLength) {
    return withNameFitted("Searching ", listName, " For [ " + std::string(shownString) + " ] At Byte ",
                          screenColumns - numberText(listLength + 1).size());
}

std::string hitHeading(std::string_view shownString, std::int64_t position, std::int64_t foundCount) {
    const std::string shown(shownString);
    return "Found [ " + shown + " ] At Byte " + numberText(position) + ".  " + shown + " has been found " +
           numberText(foundCount) + " time(s).";
}

NextScreen searchList(Session& session) {
    Console& console = session.console;
    AppState& state = session.state;
    TextFile& list = state.listFile;

    console.clearScreen();
    const std::string searchString = askForSearchString(console);
    console.clearScreen();

    // In capitals as the search folds them (with --fold, ä as Ä too).
    const std::string shownString = session.caseFold.folded(searchString);
    SearchProgress progress(console, progressHeading(state.listName, shownString, list.length()));
    ProgressLines passed(console, progress);
    ListScanner scanner(list, searchString, passed, session.caseFold);
    // The file line's start of the entry offered last, with --entries.
    std::optional<std::int64_t> lastEntry;
    for (;;) {
        const std::optional<ListScanner::Found> found = scanner.next();
        std::optional<Offer> offer;
        if (found) {
            offer = offerOf(state, found->line, lastEntry);
            // Passed over without a display.
            if (!offer) continue;
        }
        progress.blankQuestionRows();
        if (!found) {
            console.printLine(searchEndLine);
            state.foundCount = 0;
            console.pause(2);
            return NextScreen::MainMenu;
        }
        ++state.foundCount;
        showHit(console, state, shownString, *offer, found->position);
        switch (askAboutHit(console)) {
        case Decision::Tag: tagHit(console, progress, state, offer->fileLine); break;
        case Decision::Skip: break;
        case Decision::Quit: state.foundCount = 0; return NextScreen::MainMenu;
        }
    }
}

}  // namespace kelpin
