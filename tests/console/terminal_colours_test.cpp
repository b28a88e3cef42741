/*
 * Checks the mapping from the 16 IBM colours to what a terminal of 256, 16, 8 or no colours can
 * show, and the escape sequences built from it. One parameterised test takes each IBM colour
 * through the index conversion, the foreground and the background; a table then checks whole
 * sequences for pairs of colours.
 */
#include "console/terminal_colours.h"
#include "support/case_name.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace kelpin {
namespace {

using test::PrintTo;

struct ColourCase {
    int ibm;
    const char* name;
    int ansi;              // with 16 colours or more
    TerminalColour eight;  // with 8 colours
};

class TerminalColourTest : public ::testing::TestWithParam<ColourCase> {};

TEST_P(TerminalColourTest, IbmColourOnEachKindOfTerminal) {
    const ColourCase& c = GetParam();
    // The two orders swap the bits for red and blue and keep those for green and brightness: 12 is
    // 1100 in binary and becomes 1001, which is 9.
    EXPECT_EQ(ibmToAnsi(c.ibm), c.ansi);
    EXPECT_EQ(terminalForeground(c.ibm, 256), (TerminalColour{c.ansi, false}));
    EXPECT_EQ(terminalForeground(c.ibm, 16), (TerminalColour{c.ansi, false}));
    EXPECT_EQ(terminalForeground(c.ibm, 8), c.eight);
    EXPECT_EQ(terminalBackground(c.ibm, 256), c.ansi);
    // Bold brightens only the foreground, so a bright background falls back to its base colour: 9
    // gives 4.
    EXPECT_EQ(terminalBackground(c.ibm, 8), c.eight.index);
}

INSTANTIATE_TEST_SUITE_P(
    Palette, TerminalColourTest,
    ::testing::Values(ColourCase{0, "black", 0, {0, false}}, ColourCase{1, "blue", 4, {4, false}},
                      ColourCase{2, "green", 2, {2, false}}, ColourCase{3, "cyan", 6, {6, false}},
                      ColourCase{4, "red", 1, {1, false}}, ColourCase{5, "magenta", 5, {5, false}},
                      ColourCase{6, "brown", 3, {3, false}}, ColourCase{7, "grey", 7, {7, false}},
                      ColourCase{8, "darkGrey", 8, {0, true}}, ColourCase{9, "lightBlue", 12, {4, true}},
                      ColourCase{10, "lightGreen", 10, {2, true}}, ColourCase{11, "lightCyan", 14, {6, true}},
                      ColourCase{12, "lightRed", 9, {1, true}}, ColourCase{13, "lightMagenta", 13, {5, true}},
                      ColourCase{14, "yellow", 11, {3, true}}, ColourCase{15, "brightWhite", 15, {7, true}}),
    test::caseName);

TEST(Sgr, SetsForegroundAndBackgroundAfterAReset) {
    // Bright colours count from 90 and 100 instead of 30 and 40: background 9 is ANSI 12, the
    // bright form of 4, so 100 + 4 gives 104.
    const struct {
        int foreground, background, colourCount;
        const char* sgr;
    } cases[] = {
        {12, 0, 256, "\x1b[0;91;40m"},  // light red: bright red
        {9, 0, 256, "\x1b[0;94;40m"},   // light blue: bright blue
        {7, 1, 16, "\x1b[0;37;44m"},   {15, 9, 16, "\x1b[0;97;104m"},
        {12, 0, 8, "\x1b[0;1;31;40m"},                           // the base colour in bold
        {15, 9, 8, "\x1b[0;1;37;44m"}, {14, 0, 0, "\x1b[0;1m"},  // no colours: bold is all that is left
        {2, 0, 0, "\x1b[0m"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sgrFor(c.foreground, c.background, c.colourCount), c.sgr)
            << c.foreground << " on " << c.background << " with " << c.colourCount;
    }
}

}  // namespace
}  // namespace kelpin
