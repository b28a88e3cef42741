#pragma once

#include <string>

namespace kelpin {

// The IBM palette orders its base colours black, blue, green, cyan, red,
// magenta, brown, grey; ANSI orders them black, red, green, yellow, blue,
// magenta, cyan, white. Bit 3 is the bright half in both.
constexpr int ibmToAnsi(int ibm) {
    constexpr int base[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return base[ibm & 7] | (ibm & 8);
}

// A colour as a terminal with a given number of colours shows it.
struct TerminalColour {
    int index;  // ANSI palette index
    bool bold;  // stands in for the bright half on 8-colour terminals
    bool operator==(const TerminalColour&) const = default;
};

// With 16 colours or more the bright IBM foregrounds are the bright ANSI
// colours; with fewer, the base colour in bold.
constexpr TerminalColour terminalForeground(int ibm, int colourCount) {
    const int ansi = ibmToAnsi(ibm);
    if (colourCount >= 16) return {ansi, false};
    return {ansi & 7, (ansi & 8) != 0};
}

// Backgrounds have no bold to fall back on: the base colour.
constexpr int terminalBackground(int ibm, int colourCount) {
    const int ansi = ibmToAnsi(ibm);
    return colourCount >= 16 ? ansi : ansi & 7;
}

// The SGR sequence that shows IBM colours on such a terminal, resetting
// everything else; below 8 colours only the bold stand-in is left.
std::string sgrFor(int ibmForeground, int ibmBackground, int colourCount);

}  // namespace kelpin
