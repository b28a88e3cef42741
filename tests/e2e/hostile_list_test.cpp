// A file list full of terminal control sequences, paged, tagged and viewed
// in the real program: its bytes show as code page 437 glyphs, and none of
// them reaches the terminal as a control.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "journey.h"
#include "screen_prompts.h"

namespace kelpin::e2e {
namespace {

// Each sequence is followed by a word of its own, so that finding the
// sequence and its word together in the output can only mean the file's
// bytes went through; ncurses never writes those words.
struct Injection {
    std::string bytes;  // the sequence and its word
    std::string shown;  // row text as the glyphs show it on a UTF-8 terminal
};

const Injection injections[] = {
    {"\x1b[2JWIPE", "\u2190[2JWIPE"},
    {"\x1b]0;PWNED\x07", "\u2190]0;PWNED\u2022"},
    {"\x9b"
     "2JC1WIPE",
     "\u00A22JC1WIPE"},
    {"\x9d"
     "0;C1PWNED\x9c",
     "\u00A50;C1PWNED\u00A3"},
    {"\x1b[10;10HMOVE\x1b[5AUP", "\u2190[10;10HMOVE\u2190[5AUP"},
    {"\x1b[?25lHIDE\x1b[?1049lLEAVE", "\u2190[?25lHIDE\u2190[?1049lLEAVE"},
    {"\x1b[6nASK\x1b[21tTITLE", "\u2190[6nASK\u2190[21tTITLE"},
    {"\x1bP+q544e\x1b\\DCS", "\u2190P+q544e\u2190\\DCS"},
    {"\x07\x07\x07RING", "\u2022\u2022\u2022RING"},
    {std::string("\0\0NULS", 6), "  NULS"},
    {"\rCR\bBS\tTAB\x7f"
     "DEL",
     "\u266ACR\u25D8BS\u25CBTAB\u2302DEL"},
};

// One file line per injection, its name first so that the search offers it;
// the last line carries the glyphs asked for by name: ← • ¢ ¥.
std::vector<std::string> hostileLines() {
    std::vector<std::string> lines;
    for (std::size_t n = 0; n < std::size(injections); ++n) {
        lines.push_back("EVIL" + std::to_string(n) + ".ZIP  " + injections[n].bytes);
    }
    lines.push_back("GLYPH.ZIP  \x1b \x07 \x9b \x9d");
    return lines;
}

// The same lines with every byte outside printable ASCII made a '?': the
// same screens, for comparing what ncurses itself sends.
std::vector<std::string> harmlessLines() {
    std::vector<std::string> lines = hostileLines();
    for (std::string& line : lines) {
        for (char& byte : line) {
            const auto value = static_cast<unsigned char>(byte);
            if (value < 0x20 || value >= 0x7f) byte = '?';
        }
    }
    return lines;
}

std::string listOf(const std::vector<std::string>& lines) {
    std::string list;
    for (const std::string& line : lines) list += line + "\r\n";
    return list;
}

std::size_t countOf(std::string_view text, std::string_view needle) {
    std::size_t count = 0;
    for (auto at = text.find(needle); at != std::string_view::npos; at = text.find(needle, at + 1)) ++count;
    return count;
}

// Bytes of the output that a terminal would take as a C1 control: on a
// UTF-8 terminal a code point from U+0080 to U+009F or a byte outside any
// valid sequence; on an ASCII terminal any byte from 0x80 up.
std::vector<std::string> c1Controls(std::string_view raw, bool utf8) {
    std::vector<std::string> found;
    const auto report = [&](std::size_t at, const char* what) {
        if (found.size() < 10) {
            found.push_back(std::string(what) + " at byte " + std::to_string(at) + ": 0x" +
                            "0123456789abcdef"[static_cast<unsigned char>(raw[at]) >> 4] +
                            "0123456789abcdef"[static_cast<unsigned char>(raw[at]) & 15]);
        }
    };
    for (std::size_t at = 0; at < raw.size();) {
        const auto lead = static_cast<unsigned char>(raw[at]);
        if (lead < 0x80) {
            ++at;
            continue;
        }
        if (!utf8) {
            report(at, "8-bit byte");
            ++at;
            continue;
        }
        const std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                                   : lead >= 0xE0 && lead <= 0xEF ? 3
                                   : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                                  : 0;
        char32_t code = length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        bool valid = length > 0 && at + length <= raw.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(raw[at + k]);
            valid = (next & 0xC0) == 0x80;
            code = code << 6 | (next & 0x3F);
        }
        if (!valid) {
            report(at, "byte outside a UTF-8 sequence");
            ++at;
            continue;
        }
        if (code >= 0x80 && code <= 0x9F) report(at, "C1 control");
        at += length;
    }
    return found;
}

// The points of the journey where the test looks at the screen.
enum class Stage {
    Page,
    TaggedTitle,
    TaggedGlyphs,
    ClearFound,
    TitleFound,
    FoundTitleTagged,
    GlyphsFound,
    FoundGlyphsTagged,
    TagViewer
};

struct LocaleCase {
    const char* locale;
    bool utf8;
};

void PrintTo(const LocaleCase& c, std::ostream* out) { *out << c.locale; }

class HostileList : public Journey, public ::testing::WithParamInterface<LocaleCase> {
protected:
    // Names the list, pages it and tags lines B and L; searches for "evil",
    // skips the first hit, tags the second (line B again) and quits the
    // search at the third; searches for "glyph", which passes every other
    // line on its progress rows, and tags its one hit (line L again); views
    // the tag file and quits. `shown` is each line as the screen shows it,
    // for waiting until a row is drawn whole; `look` is called at each
    // stage. Returns everything the program wrote to the terminal.
    std::string journey(const std::vector<std::string>& lines, const std::vector<std::string>& shown,
                        const std::function<void(Stage)>& look) {
        std::filesystem::remove(dir.path() + "/FILES.TAG");
        startWith(listOf(lines), "files.lst", {{"LANG", GetParam().locale}, {"LC_ALL", GetParam().locale}});
        const auto waitForRow = [&](int row, std::size_t line) {
            EXPECT_TRUE(session->waitUntil([&] { return session->rowText(row) == shown[line]; }))
                << "row " << row << " is not line " << line << ":\n"
                << session->screenText();
        };
        // An answer that shows the tagged line on a row for a pause.
        const auto tagShowing = [&](const std::string& letter, int row, std::size_t line, Stage stage) {
            session->type(letter + "\r");
            waitForRow(row, line);
            look(stage);
        };
        // On a page the pause ends with row 23 blank and the page drawn again.
        const auto tag = [&](const std::string& letter, Stage stage) {
            const auto line = static_cast<std::size_t>(letter[0] - 'A');
            tagShowing(letter, 23, line, stage);
            EXPECT_TRUE(session->waitUntil([&] { return session->rowText(23).empty(); })) << session->screenText();
        };
        // The question is drawn after the hit's row.
        const auto hit = [&](const std::string& keys, std::size_t line, Stage stage) {
            session->type(keys);
            waitForRow(5, line);
            EXPECT_TRUE(session->waitForText(prompt::hit)) << session->screenText();
            look(stage);
        };
        const std::size_t glyphLine = lines.size() - 1;
        answer("A", prompt::page);
        look(Stage::Page);
        tag("B", Stage::TaggedTitle);
        tag("L", Stage::TaggedGlyphs);
        answer("X", prompt::mainMenu);

        answer("B", prompt::searchString);
        hit("evil\r", 0, Stage::ClearFound);
        hit("S\r", 1, Stage::TitleFound);
        tagShowing("T", 9, 1, Stage::FoundTitleTagged);
        waitForRow(5, 2);
        answer("Q", prompt::mainMenu);

        answer("B", prompt::searchString);
        hit("glyph\r", glyphLine, Stage::GlyphsFound);
        tagShowing("T", 9, glyphLine, Stage::FoundGlyphsTagged);
        EXPECT_TRUE(session->waitForText(prompt::mainMenu)) << session->screenText();

        answer("C", prompt::tagFileEnd);
        look(Stage::TagViewer);
        session->type("k");
        EXPECT_TRUE(session->waitForText(prompt::mainMenu)) << session->screenText();
        quitFromMenu();
        return session->rawOutput();
    }

    void expectNoInjectionIn(std::string_view raw) const {
        for (const Injection& injection : injections) {
            EXPECT_EQ(countOf(raw, injection.bytes), 0u) << injection.shown;
        }
        EXPECT_EQ(c1Controls(raw, GetParam().utf8), std::vector<std::string>{});
    }

    std::string glyphs(const std::string& utf8Glyphs) const {
        if (GetParam().utf8) return utf8Glyphs;
        // Without Unicode the arrow is its look-alike, the pound sign comes
        // through the terminal's line-drawing set, and every other glyph
        // beyond ASCII is the stand-in.
        std::string ascii;
        for (std::size_t at = 0; at < utf8Glyphs.size(); ++at) {
            const auto value = static_cast<unsigned char>(utf8Glyphs[at]);
            if (value < 0x80) {
                ascii += utf8Glyphs[at];
            } else if (utf8Glyphs.compare(at, 3, "\u2190") == 0) {
                ascii += '<';
            } else if (utf8Glyphs.compare(at, 2, "\u00A3") == 0) {
                ascii += "\u00A3";
            } else if (value >= 0xC0) {
                ascii += '?';
            }
        }
        return ascii;
    }
};

TEST_P(HostileList, ShowsGlyphsEverywhereAndSendsNoneOfItsSequences) {
    const std::vector<std::string> lines = hostileLines();
    const std::string glyphLine = glyphs("GLYPH.ZIP  \u2190 \u2022 \u00A2 \u00A5");
    const std::string titleLine = "EVIL1.ZIP  " + glyphs(injections[1].shown);
    const std::size_t last = std::size(injections) - 1;
    const std::string lastEvilLine = "EVIL" + std::to_string(last) + ".ZIP  " + glyphs(injections[last].shown);
    std::vector<std::string> shown;
    for (std::size_t n = 0; n < std::size(injections); ++n) {
        shown.push_back("EVIL" + std::to_string(n) + ".ZIP  " + glyphs(injections[n].shown));
    }
    shown.push_back(glyphLine);
    const std::string raw = journey(lines, shown, [&](Stage stage) {
        switch (stage) {
        case Stage::Page:
            for (std::size_t n = 0; n < std::size(injections); ++n) {
                const std::string label(1, static_cast<char>('A' + n));
                EXPECT_EQ(session->rowText(static_cast<int>(n) + 1),
                          label + " EVIL" + std::to_string(n) + ".ZIP  " + glyphs(injections[n].shown));
            }
            EXPECT_EQ(session->rowText(12), "L " + glyphLine);
            break;
        case Stage::TaggedTitle: EXPECT_EQ(session->rowText(23), titleLine); break;
        case Stage::TaggedGlyphs: EXPECT_EQ(session->rowText(23), glyphLine); break;
        case Stage::ClearFound: EXPECT_EQ(session->rowText(5), "EVIL0.ZIP  " + glyphs(injections[0].shown)); break;
        case Stage::TitleFound:
        case Stage::FoundTitleTagged:
            EXPECT_EQ(session->rowText(5), titleLine);
            if (stage == Stage::FoundTitleTagged) {
                EXPECT_EQ(session->rowText(9), titleLine);
            }
            break;
        case Stage::GlyphsFound:
        case Stage::FoundGlyphsTagged:
            // The line before the hit is on the progress rows.
            EXPECT_EQ(session->rowText(2), lastEvilLine);
            EXPECT_EQ(session->rowText(5), glyphLine);
            if (stage == Stage::FoundGlyphsTagged) {
                EXPECT_EQ(session->rowText(9), glyphLine);
            }
            break;
        case Stage::TagViewer:
            for (const int row : {2, 4}) EXPECT_EQ(session->rowText(row), titleLine);
            for (const int row : {3, 5}) EXPECT_EQ(session->rowText(row), glyphLine);
            break;
        }
        // Nothing cleared, moved, hid the cursor, retitled or rang.
        EXPECT_TRUE(session->cursorVisible());
        EXPECT_TRUE(session->alternateScreen());
        EXPECT_TRUE(session->titles().empty());
        EXPECT_EQ(session->bellCount(), 0);
    });

    expectNoInjectionIn(raw);

    // Against the same journey over harmless bytes: no clear, no string
    // control (OSC, DCS, APC, PM, SOS), no query and no bell beyond ncurses' own.
    const std::vector<std::string> harmless = harmlessLines();
    const std::string baseline = journey(harmless, harmless, [](Stage) {});
    const struct {
        std::string_view bytes;
        const char* name;
    } controls[] = {{"\x1b[2J", "clear"},
                    {"\x1b]", "OSC"},
                    {"\x1bP", "DCS"},
                    {"\x1b_", "APC"},
                    {"\x1b^", "PM"},
                    {"\x1bX", "SOS"},
                    {"\x1b[6n", "cursor query"},
                    {"\x07", "BEL"}};
    for (const auto& control : controls) {
        EXPECT_EQ(countOf(raw, control.bytes), countOf(baseline, control.bytes)) << control.name;
    }
}

// Ended by a signal at the page, the program prints the page it showed into
// the normal screen, so that it stays in view: as glyphs too.
TEST_P(HostileList, InterruptedAtThePageItLeavesThePageInViewAsGlyphs) {
    ASSERT_NO_FATAL_FAILURE(
        startWith(listOf(hostileLines()), "files.lst", {{"LANG", GetParam().locale}, {"LC_ALL", GetParam().locale}}));
    ASSERT_NO_FATAL_FAILURE(answer("A", prompt::page));
    const std::size_t beforeEnd = session->rawOutput().size();
    session->sendSignal(SIGTERM);
    const auto end = session->waitForExit();
    ASSERT_TRUE(end && end->exited) << session->screenText();
    EXPECT_EQ(end->code, 128 + SIGTERM);
    EXPECT_FALSE(session->alternateScreen());
    EXPECT_NE(session->findText("B EVIL1.ZIP  " + glyphs(injections[1].shown)), std::nullopt) << session->screenText();
    EXPECT_GT(session->rawOutput().size(), beforeEnd);
    expectNoInjectionIn(session->rawOutput());
    EXPECT_TRUE(session->titles().empty());
    EXPECT_EQ(session->bellCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Locales, HostileList, ::testing::Values(LocaleCase{"C.UTF-8", true}, LocaleCase{"C", false}),
                         [](const auto& info) { return std::string(info.param.utf8 ? "utf8" : "ascii"); });

}  // namespace
}  // namespace kelpin::e2e
