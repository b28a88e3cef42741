/*
 * Builds the SGR sequence for a pair of IBM colours by way of their ANSI palette indices.
 */
#include "console/terminal_colours.h"

namespace kelpin {

namespace {

// 30-37 / 40-47 select the base colours, 90-97 / 100-107 the bright ones.
int sgrColourCode(int ansi, int baseCode, int brightCode) { return ansi < 8 ? baseCode + ansi : brightCode + ansi - 8; }

}  // namespace

// IBM 12 on 1 is ANSI 9 on 4: parameters 0;91;44 with 16 colours, 0;1;31;44 with 8. The leading 0
// clears an earlier bold.
std::string sgrFor(int ibmForeground, int ibmBackground, int colourCount) {
    const TerminalColour foreground = terminalForeground(ibmForeground, colourCount);
    std::string sgr = "\x1b[0";
    if (foreground.bold) sgr += ";1";
    if (colourCount >= 8) {
        sgr += ';' + std::to_string(sgrColourCode(foreground.index, 30, 90));
        sgr += ';' + std::to_string(sgrColourCode(terminalBackground(ibmBackground, colourCount), 40, 100));
    }
    sgr += 'm';
    return sgr;
}

}  // namespace kelpin
