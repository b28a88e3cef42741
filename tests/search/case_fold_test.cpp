#include "search/case_fold.h"

#include <gtest/gtest.h>

#include <string>

#include "console/code_page.h"

namespace kelpin {
namespace {

struct FoldCase {
    int page;
    unsigned char byte;
    unsigned char fold;
};

TEST(CaseFold, WithoutTheLettersOfAPageOnlyAToZFold) {
    const CaseFold fold;
    for (unsigned byte = 0; byte < 256; ++byte) {
        const bool lower = byte >= 'a' && byte <= 'z';
        EXPECT_EQ(fold(static_cast<unsigned char>(byte)), lower ? byte - 0x20 : byte) << "byte " << byte;
    }
    EXPECT_EQ(fold.sharedBits('A'), 0xDF);
    EXPECT_EQ(fold.sharedBits('q'), 0xDF);
    EXPECT_EQ(fold.sharedBits(0x84), 0xFF);
    EXPECT_EQ(fold.sharedBits('@'), 0xFF);
    EXPECT_EQ(fold.folded("k\x84se zip"), "K\x84SE ZIP");
}

TEST(CaseFold, ThePagesLettersFoldToTheirCapitals) {
    const FoldCase cases[] = {
        // 437: ä and Ä, é and É, ñ and Ñ, Greek σ and Σ; ß has no capital,
        // a box no case.
        {437, 0x84, 0x8E},
        {437, 0x8E, 0x8E},
        {437, 0x82, 0x90},
        {437, 0xA4, 0xA5},
        {437, 0xE5, 0xE4},
        {437, 0xE1, 0xE1},
        {437, 0xB0, 0xB0},
        {437, 'a', 'A'},
        // 866: а to я and А to Я, ё and Ё.
        {866, 0xA0, 0x80},
        {866, 0xAF, 0x8F},
        {866, 0xE0, 0x90},
        {866, 0xEF, 0x9F},
        {866, 0xF1, 0xF0},
        {866, 0x80, 0x80},
        {866, 0xB0, 0xB0},
        // 850: ø and Ø, æ and Æ.
        {850, 0x9B, 0x9D},
        {850, 0x91, 0x92},
        // 857: dotless ı's capital is I, dotted İ's small letter i: both ASCII,
        // which fold as always, so these keep to themselves.
        {857, 0x8D, 0x8D},
        {857, 0x98, 0x98},
        {857, 'i', 'I'},
        // 737: σ and final ς both fold to Σ.
        {737, 0xA9, 0x91},
        {737, 0xAA, 0x91},
        {737, 0x91, 0x91},
    };
    for (const FoldCase& c : cases) {
        const CaseFold fold = CaseFold::lettersOf(CodePage::numbered(c.page).value());
        EXPECT_EQ(fold(c.byte), c.fold) << c.page << ": byte " << int(c.byte);
    }
    const CaseFold cp437 = CaseFold::lettersOf(CodePage());
    EXPECT_EQ(cp437.folded("k\x84se"), "K\x8ESE");
    // ä 0x84 and Ä 0x8E differ in 0x0A.
    EXPECT_EQ(cp437.sharedBits(0x8E), 0xF5);
    EXPECT_EQ(cp437.sharedBits('A'), 0xDF);
}

TEST(CaseFold, EveryPageFoldsOnceAndLeavesAsciiAsItWas) {
    const CaseFold ascii;
    for (const int number : knownCodePages()) {
        SCOPED_TRACE("code page " + std::to_string(number));
        const CaseFold fold = CaseFold::lettersOf(CodePage::numbered(number).value());
        int pairs = 0;
        for (unsigned byte = 0; byte < 256; ++byte) {
            const auto b = static_cast<unsigned char>(byte);
            EXPECT_EQ(fold(fold(b)), fold(b)) << "byte " << byte;
            if (byte < 0x80) {
                EXPECT_EQ(fold(b), ascii(b)) << "byte " << byte;
            } else {
                EXPECT_GE(fold(b), 0x80) << "byte " << byte;
                pairs += fold(b) != b;
            }
        }
        // Every page has letters beyond ASCII in both cases but 856, whose
        // letters are Hebrew.
        EXPECT_EQ(pairs > 0, number != 856) << pairs;
    }
}

}  // namespace
}  // namespace kelpin
