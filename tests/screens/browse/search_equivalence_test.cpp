// The search holds back and drops progress displays for speed. These tests
// run it side by side with a search that draws every step at once, in the
// plain order of the steps, and require the same screens at every present,
// the same final screen and the same tag file.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "console/scripted_terminal.h"
#include "files/line_reader.h"
#include "screens/browse/search.h"
#include "state/session.h"
#include "state/tag_file_rules.h"
#include "state/text.h"
#include "support/case_name.h"
#include "support/file_bytes.h"
#include "support/program_run.h"
#include "support/racing_clock.h"
#include "support/screen_assertions.h"
#include "support/temporary_directory.h"

namespace kelpin {
namespace {

using test::PrintTo;

// The next line whole, however long.
std::string wholeLine(TextFile& file) {
    std::string line;
    for (;;) {
        const LinePiece piece = file.readPiece();
        line += piece.text;
        if (piece.endsLine) return line;
    }
}

// Every step drawn as it comes.
NextScreen searchDrawingEveryStep(Session& session) {
    Console& console = session.console;
    AppState& state = session.state;
    console.clearScreen();
    std::string searchString;
    while (searchString.empty()) {
        console.moveTo(10, 1);
        console.setColour(10, 0);
        searchString = console.readLine(searchPrompt);
    }
    console.clearScreen();
    const std::string shown = upper(searchString);
    for (;;) {
        console.moveTo(7, 1);
        console.printLine(spaces(78));
        console.moveTo(8, 1);
        console.printLine(spaces(78));
        if (state.listFile.position() == state.listFile.length() + 1) {
            console.printLine(searchEndLine);
            state.foundCount = 0;
            console.pause(2);
            return NextScreen::MainMenu;
        }
        const std::string line = wholeLine(state.listFile);
        const std::int64_t position = state.listFile.position();
        if (upper(line).find(shown) == std::string::npos) {
            console.moveTo(1, 1);
            console.setColour(9, 0);
            console.printLine(progressHeading(state.listName, shown, state.listFile.length()) + numberText(position));
            console.moveTo(2, 1);
            console.printLine(line + spaces(30));
            continue;
        }
        if (firstChars(line, 12).find('.') == std::string::npos) continue;
        console.moveTo(4, 1);
        console.setColour(10, 0);
        ++state.foundCount;
        console.printLine(hitHeading(shown, position, state.foundCount));
        console.moveTo(5, 1);
        console.setColour(15, 0);
        console.printLine(line + spaces(35));
        std::string answer;
        while (answer.empty()) {
            console.moveTo(7, 1);
            console.setColour(10, 0);
            console.printLine(hitChoicesLine);
            answer = upper(console.ask(hitQuestion));
        }
        if (answer == "S") continue;
        if (answer == "Q") {
            state.foundCount = 0;
            return NextScreen::MainMenu;
        }
        console.moveTo(7, 1);
        console.printLine(spaces(78));
        console.moveTo(8, 1);
        console.printLine(spaces(78));
        console.printLine(line);
        state.tagFile.writeLine(line);
        console.pause(2);
        console.moveTo(9, 1);
        console.printLine(spaces(78));
        reopenTagFile(state);
    }
}

// A hash of everything a present shows and all that decides the next write.
// A row's cells are hashed as their bytes at once: cell by cell, hashing
// thousands of presents took most of the test's time.
std::uint64_t fingerprint(const ScreenModel& screen) {
    static_assert(sizeof(Cell) == 3, "a cell's bytes are its byte and its two colours");
    std::uint64_t hash = 14695981039346656037ULL;
    auto mix = [&](std::uint64_t value) { hash = (hash ^ value) * 1099511628211ULL; };
    for (int row = 1; row <= screenRows; ++row) {
        const auto* cells = reinterpret_cast<const char*>(&screen.cell(row, 1));
        mix(std::hash<std::string_view>{}(std::string_view(cells, sizeof(Cell) * screenColumns)));
    }
    mix(static_cast<unsigned>(screen.cursorRow()));
    mix(static_cast<unsigned>(screen.cursorColumn()));
    mix(screen.cursorWaitingAtRowEnd() ? 1u : 0u);
    mix(static_cast<unsigned>(screen.foreground() * 16 + screen.background()));
    return hash;
}

// The console presents at every chance it gets. Presents are kept as
// hashes: drawing each step presents thousands of screens.
struct FingerprintingRacingClock final : test::RacingClock {
    void present(const ScreenModel& screen) override {
        presented.push_back(fingerprint(screen));
        if (screen.cursorRow() >= 3 && screen.cursorRow() <= 6 &&
            screen.rowText(1).starts_with(std::string_view(progressShown).substr(0, screenColumns))) {
            ++presentsWhileSearching;
        }
    }
    std::vector<std::uint64_t> presented;
    int presentsWhileSearching = 0;
    // The progress display's heading of the search run.
    std::string progressShown;
};

struct Outcome {
    std::vector<ScriptedTerminal::Frame> frames;
    std::vector<std::uint64_t> presented;  // on the racing clock
    int presentsWhileSearching = 0;
    std::optional<ScreenModel> finalScreen;
    std::string tagFile;
    std::int64_t foundCount = 0;
    std::int64_t position = 0;
    bool ended = false;
};

struct EquivalenceCase {
    const char* name;
    std::string listName;
    std::string searchString;
    // Made only by the test that runs the case: some lists are megabytes, and
    // every test process registers every case.
    std::function<std::string()> list;
    // Typed after the search string, one line each; "+" lets the pause after
    // a tag run out.
    std::vector<std::string> answers;
};

template <typename Terminal>
Outcome runSearch(const EquivalenceCase& c, const std::function<NextScreen(Session&)>& search) {
    test::TemporaryDirectory dir{test::asCurrentDirectory};
    test::writeBytes("FILES.LST", c.list());
    test::writeBytes("FILES.TAG", "header\r\n");
    test::ProgramRunOn<Terminal> run;
    Terminal& terminal = run.terminal;
    // Byte by byte, so that a CR or LF in it is a character, not Enter.
    for (char byte : c.searchString) terminal.key(Key::character(static_cast<unsigned char>(byte)));
    terminal.key(Key::enter());
    for (const std::string& answer : c.answers) {
        if (answer == "+") {
            terminal.idle(5000);
        } else {
            terminal.line(answer);
        }
    }
    Session& session = run.session;
    // Shown under its own name, whatever the file is called.
    run.openFiles("FILES.LST", "FILES.TAG");
    session.state.listName = c.listName;
    if constexpr (std::is_same_v<Terminal, FingerprintingRacingClock>) {
        terminal.progressShown = progressHeading(c.listName, upper(c.searchString), session.state.listFile.length());
    }
    Outcome outcome;
    try {
        EXPECT_EQ(search(session), NextScreen::MainMenu);
        outcome.ended = true;
    } catch (const ScriptEnded&) {
    }
    outcome.frames = terminal.frames();
    if constexpr (std::is_same_v<Terminal, FingerprintingRacingClock>) {
        outcome.presented = terminal.presented;
        outcome.presentsWhileSearching = terminal.presentsWhileSearching;
    }
    outcome.finalScreen = run.console.screen();
    session.state.tagFile.close();
    outcome.tagFile = test::readBytes("FILES.TAG");
    outcome.foundCount = session.state.foundCount;
    outcome.position = session.state.listFile.position();
    return outcome;
}

void expectSameEnd(const Outcome& plain, const Outcome& waiting) {
    EXPECT_EQ(waiting.ended, plain.ended);
    EXPECT_TRUE(test::sameScreen(*waiting.finalScreen, *plain.finalScreen));
    EXPECT_EQ(waiting.tagFile, plain.tagFile);
    EXPECT_EQ(waiting.foundCount, plain.foundCount);
    EXPECT_EQ(waiting.position, plain.position);
}

// A made-up list that mixes what the holding back must get right: lines
// shorter and longer than the one before, lines that wrap onto the hit
// display, lines too long to hold back, some that scroll the whole screen,
// hits, matches that name no file, and empty lines.
std::string mixedList(unsigned seed, int lines, bool lineFeedsOnly) {
    std::mt19937 random(seed);
    auto text = [&](std::size_t length) {
        std::string line;
        while (line.size() < length) line += static_cast<char>('a' + random() % 23);  // a to w: no z
        return line;
    };
    std::string list;
    for (int i = 0; i < lines; ++i) {
        std::string line;
        switch (random() % 12) {
        case 0: line = ""; break;
        case 1: line = "NAME" + std::to_string(i) + ".ZIP  " + text(random() % 60) + " zip"; break;
        case 2: line = "no file here " + text(random() % 30) + " ZIP"; break;
        case 3: line = text(300 + random() % 140); break;   // around the longest waiting line
        case 4: line = text(1700 + random() % 800); break;  // scrolls the screen
        case 5: line = text(100 + random() % 100); break;   // into rows 3 to 5
        default: line = text(random() % 60); break;
        }
        list += line + (lineFeedsOnly ? "\n" : "\r\n");
    }
    return list;
}

// Groups of lines, most ended by a hit: lines 26 to 31 characters longer
// than the group's last line (with a CR LF, a CR and 29 characters hold the
// run without an LF that 30 do with an LF alone), which may be just under, at
// or over 30 characters shorter than the last line of the group before, so
// that the blanks of that line's display may or may not still stand where
// the group's lines reach; `fillTo` pads the list with lines of twelve
// characters up to that size.
std::string nearlyCoveredList(unsigned seed, int groups, const std::string& lineEnd, std::size_t fillTo = 0) {
    std::mt19937 random(seed);
    std::string list;
    auto line = [&](std::size_t length) {
        list += std::string(length, static_cast<char>('a' + random() % 23)) + lineEnd;  // a to w: no z
    };
    std::size_t previous = 60;
    for (int group = 0; group < groups; ++group) {
        std::size_t last;
        switch (random() % 4) {
        case 0: last = previous > 31 ? previous - 29 - random() % 3 : previous + 29 + random() % 3; break;
        // Near the longest line whose blanks stay above the hit's choices.
        case 1: last = 300 + random() % 50; break;
        case 2: last = random() % 40; break;
        default: last = 33 + random() % 80; break;
        }
        for (int i = static_cast<int>(random() % 4); i > 0; --i) line(last + 26 + random() % 6);
        line(last);
        previous = last;
        if (random() % 5 != 0) list += "HIT" + std::to_string(group) + ".ZIP zip" + lineEnd;
        if (fillTo > 0) {
            const std::size_t groupEnd =
                fillTo * static_cast<std::size_t>(group + 1) / static_cast<std::size_t>(groups);
            while (list.size() < groupEnd) list += "ABCDEFGH.TXT" + lineEnd;
        }
    }
    return list;
}

// Names of twelve characters over several map windows, one line just over,
// one two over and one far over that length in the middle of a window each,
// the first after a window of names alone (whose views watch for a line
// longer than theirs); one hit at the end.
std::string namesWithLongerLines() {
    std::string list;
    const auto names = [&](std::size_t upTo) {
        while (list.size() < upTo) list += "ABCDEFGH.TXT\r\n";
    };
    std::size_t windows = 1;
    for (const std::size_t longer : {13, 14, 60}) {
        names(LineReader::mapWindow * windows + LineReader::mapWindow / 2);
        list += std::string(longer, 'L') + "\r\n";
        ++windows;
    }
    names(LineReader::mapWindow * windows);
    return list + "LAST.ZIP zip\r\n";
}

std::vector<std::string> answersOver(int hits, const std::vector<std::string>& pattern) {
    std::vector<std::string> answers;
    for (int i = 0; i < hits; ++i) answers.insert(answers.end(), pattern.begin(), pattern.end());
    return answers;
}

std::vector<EquivalenceCase> cases(bool withTags) {
    const std::vector<std::string> decide = withTags ? std::vector<std::string>{"S", "T", "+", "", "s", "Skip", "+"}
                                                     : std::vector<std::string>{"S", "", "s"};
    return {
        {"MixedLines", "FILES.LST", "zip", [] { return mixedList(1, 400, false); }, answersOver(60, decide)},
        {"LineFeedsOnly", "FILES.LST", "zip", [] { return mixedList(2, 300, true); }, answersOver(60, decide)},
        {"NoMatchAtAll", "FILES.LST", "zqz", [] { return mixedList(3, 500, false); }, {}},
        // Enough lines for the search to offer the console a present.
        {"ThousandsOfLines", "FILES.LST", "zip", [] { return mixedList(7, 4000, false); }, answersOver(400, decide)},
        {"QuitHalfWay", "FILES.LST", "zip", [] { return mixedList(4, 300, false); }, {"S", "S", "S", "q"}},
        // A name shortened to fill the first row.
        {"LongListName", "C:\\" + std::string(90, 'D') + "\\FILES.LST", "zip", [] { return mixedList(5, 200, false); },
         answersOver(60, decide)},
        {"VeryLongListName", std::string(470, 'N'), "zip", [] { return mixedList(6, 120, false); },
         answersOver(60, decide)},
        // A first row that wraps into the second.
        {"LongSearchString",
         "FILES.LST",
         "zip" + std::string(60, 'y'),
         [] { return mixedList(5, 200, false) + "LAST.ZIP zip" + std::string(60, 'y') + "\r\n"; },
         {"S"}},
        // A first row too long ever to hold back.
        {"VeryLongSearchString",
         "FILES.LST",
         "zip" + std::string(470, 'y'),
         [] { return mixedList(6, 120, false) + "LAST.ZIP zip" + std::string(470, 'y') + "\r\n"; },
         {"S"}},
        // Bytes that end lines, typed as characters: they run across line
        // ends in the file's bytes but occur in no line.
        {"StringOfLineEndBytes", "FILES.LST", "a\r\nZIP",
         [] { return mixedList(9, 300, false) + "xa\r\nZIP.ZIP a\r\n"; }, answersOver(60, decide)},
        // Past the reader's buffer several times.
        {"LongList", "FILES.LST", "zip", [] { return mixedList(10, 3000, true); }, answersOver(300, decide)},
        {"NearlyCovered", "FILES.LST", "zip", [] { return nearlyCoveredList(12, 600, "\r\n"); },
         answersOver(200, decide)},
        {"NearlyCoveredLineFeedsOnly", "FILES.LST", "zip", [] { return nearlyCoveredList(14, 600, "\n"); },
         answersOver(200, decide)},
        // Across the matcher's slices and the reader's map windows.
        {"NearlyCoveredAmongShortLines", "FILES.LST", "zip",
         [] { return nearlyCoveredList(13, 40, "\r\n", LineReader::mapWindow * 3 / 2); }, answersOver(20, decide)},
        {"LongerAfterViewsOfNames", "FILES.LST", "zip", namesWithLongerLines, {"S"}},
        {"ShorterAndShorter",
         "FILES.LST",
         "zip",
         [] {
             std::string list;
             for (int length = 380; length >= 0; length -= 7)
                 list += std::string(static_cast<std::size_t>(length), 'x') + "\r\n";
             return list + "A.ZIP\r\n";
         },
         {"S"}},
    };
}

class WaitingDisplays : public ::testing::TestWithParam<EquivalenceCase> {};

TEST_P(WaitingDisplays, LeaveEveryPresentAndTheEndAsDrawingEachStepWould) {
    const Outcome plain = runSearch<ScriptedTerminal>(GetParam(), searchDrawingEveryStep);
    const Outcome waiting = runSearch<ScriptedTerminal>(GetParam(), searchList);
    ASSERT_EQ(waiting.frames.size(), plain.frames.size());
    for (std::size_t i = 0; i < plain.frames.size(); ++i) {
        EXPECT_EQ(waiting.frames[i].at, plain.frames[i].at) << "frame " << i;
        ASSERT_TRUE(test::sameScreen(waiting.frames[i].screen, plain.frames[i].screen)) << "frame " << i;
    }
    expectSameEnd(plain, waiting);
}

INSTANTIATE_TEST_SUITE_P(Lists, WaitingDisplays, ::testing::ValuesIn(cases(true)), test::caseName);

// With a present due at every chance, the plain search shows the screen after
// every write; each screen the search presents must be one of those, in order.
class WaitingDisplaysOnAFastClock : public ::testing::TestWithParam<EquivalenceCase> {};

TEST_P(WaitingDisplaysOnAFastClock, PresentOnlyScreensThatDrawingEachStepPasses) {
    const Outcome plain = runSearch<FingerprintingRacingClock>(GetParam(), searchDrawingEveryStep);
    const Outcome waiting = runSearch<FingerprintingRacingClock>(GetParam(), searchList);
    ASSERT_GT(waiting.presented.size(), 2u);
    std::size_t next = 0;
    for (std::size_t i = 0; i < waiting.presented.size(); ++i) {
        while (next < plain.presented.size() && waiting.presented[i] != plain.presented[next]) ++next;
        ASSERT_LT(next, plain.presented.size())
            << "present " << i << " of " << waiting.presented.size() << " is no screen of the plain search, in order";
    }
    expectSameEnd(plain, waiting);
}

INSTANTIATE_TEST_SUITE_P(Lists, WaitingDisplaysOnAFastClock, ::testing::ValuesIn(cases(false)), test::caseName);

TEST(WaitingDisplaysOnAFastClock, StillShowTheProgressWhileALongSearchRuns) {
    // About 250 bytes a line: some five buffers' worth.
    const int lines = static_cast<int>(5 * LineReader::bufferSize / 250);
    const EquivalenceCase c{"Long", "FILES.LST", "zqz", [lines] { return mixedList(8, lines, false); }, {}};
    const Outcome waiting = runSearch<FingerprintingRacingClock>(c, searchList);
    EXPECT_GE(waiting.presentsWhileSearching, 3);
}

}  // namespace
}  // namespace kelpin
