#pragma once

#include <array>
#include <string>
#include <string_view>

#include "console/code_page.h"

namespace kelpin {

// Which bytes the search takes for one another: each byte folds to the byte
// that every byte of its case pair stands for (a capital's), and two bytes
// match where their folds are equal.
class CaseFold {
public:
    // a to z fold to A to Z, every other byte to itself: the search as it
    // has always been.
    CaseFold();
    // Also the letters beyond ASCII whose other case the code page holds
    // (437: ä 0x84 and Ä 0x8E, é 0x82 and É 0x90; 866: а to я and А to Я),
    // paired by the C library's Unicode case mapping; a letter whose other
    // case is ASCII (dotless ı, whose capital is I) keeps to itself.
    static CaseFold lettersOf(const CodePage& page);

    unsigned char operator()(unsigned char byte) const { return folds_[byte]; }
    // The text with every byte folded: in capitals.
    std::string folded(std::string_view text) const;
    // The bits in which every byte that folds as `byte` does agrees with
    // it: 0xDF for a letter of ASCII, 0xFF for a byte without a pair.
    unsigned char sharedBits(unsigned char byte) const;

private:
    std::array<unsigned char, 256> folds_{};
};

}  // namespace kelpin
