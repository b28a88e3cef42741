/*
 * Fills a table of 256 folds, ASCII pairs first and a code page's own letters over them, from
 * which text folding and filter masks are both read.
 */
#include "search/case_fold.h"

#include "console/letter_case.h"

namespace kelpin {

CaseFold::CaseFold() {
    for (unsigned byte = 0; byte < 256; ++byte) {
        folds_[byte] = static_cast<unsigned char>(byte >= 'a' && byte <= 'z' ? byte - 'a' + 'A' : byte);
    }
}

CaseFold CaseFold::lettersOf(const CodePage& page) {
    CaseFold fold;
    for (unsigned byte = 0x80; byte < 256; ++byte) {
        const char32_t glyph = page.glyph(static_cast<unsigned char>(byte));
        const char32_t capital = upperCase(glyph);
        if (capital == glyph) continue;
        // Where the page lacks the capital, the byte keeps the fold to itself that the constructor
        // gave it.
        if (const std::optional<unsigned char> capitalByte = page.byteFor(capital);
            capitalByte && *capitalByte >= 0x80) {
            fold.folds_[byte] = *capitalByte;
        }
    }
    return fold;
}

std::string CaseFold::folded(std::string_view text) const {
    std::string result(text);
    for (char& c : result) c = static_cast<char>(folds_[static_cast<unsigned char>(c)]);
    return result;
}

unsigned char CaseFold::sharedBits(unsigned char byte) const {
    unsigned char differing = 0;
    for (unsigned other = 0; other < 256; ++other) {
        // Gathers every bit that varies within the fold: 0x84 and 0x8E, paired in 437, differ in
        // 0x0A, so the mask is 0xF5.
        if (folds_[other] == folds_[byte]) differing |= static_cast<unsigned char>(other ^ byte);
    }
    return static_cast<unsigned char>(~differing);
}

}  // namespace kelpin
