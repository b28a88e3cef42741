#include <gtest/gtest.h>

#include <random>
#include <string>

#include "console/code_page.h"
#include "search/case_blind_matcher.h"
#include "state/text.h"

namespace kelpin {
namespace {

struct MatchCase {
    std::string needle;
    std::string text;
    bool found;
};

TEST(CaseBlindMatcher, FoldsOnlyTheLettersAToZ) {
    const MatchCase cases[] = {
        {"zip", "ZIPPER.EXE", true},
        {"zip", "Zip tools", true},
        {"ZIP", "unzip", true},
        {"zIp", "a ZiP b", true},
        {"zip", "z i p", false},
        {"zip", "zi", false},
        {"zip", "", false},
        // Bytes above 127 match only themselves, though some differ by 0x20
        // just as the cases of a letter do.
        {"\xC1", "\xC1", true},
        {"\xC1", "\xE1", false},
        {"\xE1", "\xC1", false},
        {"caf\xE9", "CAF\xE9 MENU", true},
        {"caf\xE9", "CAF\xC9 MENU", false},
        // Other bytes 0x20 apart are not letters either.
        {"@", "`", false},
        {"[", "{", false},
        {"^", "~", false},
        {"1", "\x11", false},
        {" ", "a b", true},
        {"   ", "a  b", false},
        {"   ", "a   b", true},
        {"zip ", "zip", false},
        {"zip ", "ZIP tools", true},
    };
    for (const MatchCase& c : cases) {
        EXPECT_EQ(CaseBlindMatcher(c.needle).occursIn(c.text), c.found) << c.needle << " in " << c.text;
    }
}

// Every width the processor has, each step's every place and the places
// left after the last whole step.
TEST(CaseBlindMatcher, FindsAMatchAtEveryPlaceOfLongAndShortTexts) {
    const std::string needles[] = {"q", "qz", "Qz7", "netprint", "a needle of some length"};
    for (const VectorWidth width : usableVectorWidths()) {
        for (const std::string& needle : needles) {
            const CaseBlindMatcher matcher(needle, width);
            for (std::size_t length = needle.size(); length < 300; ++length) {
                for (std::size_t at = 0; at + needle.size() <= length; ++at) {
                    std::string text(length, '-');
                    text.replace(at, needle.size(), upper(needle));
                    ASSERT_EQ(matcher.find(text), at)
                        << needle << " at " << at << " of " << length << ", width " << static_cast<int>(width);
                    text[at + needle.size() - 1] ^= 0x01;
                    ASSERT_FALSE(matcher.occursIn(text))
                        << needle << " cut at " << at << " of " << length << ", width " << static_cast<int>(width);
                }
            }
        }
    }
}

// Random texts over alphabets crowded with near misses: the first place is
// that of the plain search on folded copies. Without a page's letters: bytes
// 0x20 apart that are no ASCII letters. With them: pairs beyond ASCII (437's
// ä 0x84 and Ä 0x8E, 866's р 0xE0 and Р 0x90) among bytes that share the bits
// the filter keeps of them (0x86 and 0x8C; 0x80 to 0xF0 by sixteens) but are
// other letters.
TEST(CaseBlindMatcher, AgreesWithTheTestOnFoldedCopies) {
    const struct {
        CaseFold fold;
        std::string alphabet;
        int rounds;
    } cases[] = {
        {CaseFold(), "aAbB zZ@`[{\xC1\xE1.9", 20000},
        {CaseFold::lettersOf(CodePage()), "aA \x84\x8E\x86\x8C\x82\x90", 10000},
        {CaseFold::lettersOf(CodePage::numbered(866).value()), "aA \xE0\x90\x80\xA0\xB0\xF0\xE1\x91", 10000},
    };
    std::mt19937 random(1993);
    for (const auto& [fold, alphabet, rounds] : cases) {
        auto pick = [&](std::size_t length) {
            std::string text;
            for (std::size_t i = 0; i < length; ++i) text += alphabet[random() % alphabet.size()];
            return text;
        };
        for (int round = 0; round < rounds; ++round) {
            const std::string needle = pick(1 + random() % 4);
            const std::string text = pick(random() % 300);
            for (const VectorWidth width : usableVectorWidths()) {
                ASSERT_EQ(CaseBlindMatcher(needle, width, fold).find(text), fold.folded(text).find(fold.folded(needle)))
                    << "[" << needle << "] in [" << text << "], width " << static_cast<int>(width);
            }
        }
    }
}

TEST(CaseBlindMatcher, APagesLettersFoldOnlyWithItsFold) {
    const CaseFold cp437 = CaseFold::lettersOf(CodePage());
    const CaseFold cp866 = CaseFold::lettersOf(CodePage::numbered(866).value());
    const std::string kase = "k\x84se", kaseCapitals = "K\x8ESE", kaseRing = "K\x86SE";
    const std::string dragon = "\xA4\xE0\xA0\xAA\xAE\xAD", dragonCapitals = "\x84\x90\x80\x8A\x8E\x8D";
    for (const VectorWidth width : usableVectorWidths()) {
        // A filler long enough for the wide steps.
        const std::string filler(200, '-');
        EXPECT_TRUE(CaseBlindMatcher(kase, width, cp437).occursIn(filler + kaseCapitals));
        EXPECT_TRUE(CaseBlindMatcher(kaseCapitals, width, cp437).occursIn(filler + kase));
        EXPECT_FALSE(CaseBlindMatcher(kase, width, cp437).occursIn(filler + kaseRing));
        EXPECT_FALSE(CaseBlindMatcher(kase, width).occursIn(filler + kaseCapitals));
        EXPECT_TRUE(CaseBlindMatcher(dragon, width, cp866).occursIn(filler + dragonCapitals));
        EXPECT_FALSE(CaseBlindMatcher(dragon, width).occursIn(filler + dragonCapitals));
        // 437's fold knows nothing of 866's pairs.
        EXPECT_FALSE(CaseBlindMatcher(dragon, width, cp437).occursIn(filler + dragonCapitals));
    }
}

// Within a line: the first find before the first LF, wherever the LF lies
// (in the first block, at a block's edge, past the whole steps, nowhere) and
// the needle (before it, across it, after it); the LF where it is told.
TEST(CaseBlindMatcher, FindsBeforeTheFirstLineFeedAndTellsWhereItIs) {
    std::mt19937 random(2026);
    for (int round = 0; round < 3000; ++round) {
        std::string text(random() % 600, '-');
        const std::string needle = random() % 2 ? "q" : "netprint";
        for (int needles = static_cast<int>(random() % 3); needles > 0 && text.size() >= needle.size(); --needles) {
            text.replace(random() % (text.size() - needle.size() + 1), needle.size(), upper(needle));
        }
        for (int feeds = static_cast<int>(random() % 3); feeds > 0 && !text.empty(); --feeds) {
            text[random() % text.size()] = '\n';
        }
        const std::size_t lineFeed = text.find('\n');
        const std::size_t expected = upper(text.substr(0, lineFeed)).find(upper(needle));
        for (const VectorWidth width : usableVectorWidths()) {
            SCOPED_TRACE(testing::Message() << "round " << round << ", width " << static_cast<int>(width));
            std::size_t lineFeedAt = 0;
            ASSERT_EQ(CaseBlindMatcher(needle, width).findBeforeLineFeed(text, lineFeedAt), expected);
            // Past a find the LF need not be looked for.
            if (lineFeedAt != std::string::npos || expected == std::string::npos) {
                EXPECT_EQ(lineFeedAt, lineFeed);
            }
        }
    }
}

}  // namespace
}  // namespace kelpin
