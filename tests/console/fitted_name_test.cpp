#include "console/fitted_name.h"

#include <gtest/gtest.h>

#include <string>

namespace kelpin {
namespace {

TEST(FittedName, KeepsANameThatFitsWholeAndShortensOneThatDoesNotFromItsLeft) {
    const std::string mark(shortenedMark);
    const struct {
        std::string before, name, after;
        std::size_t width;
        std::string fitted;
    } cases[] = {
        {"Is ", "NAME", "!", 8, "Is NAME!"},
        {"Is ", "NAME", "!", 20, "Is NAME!"},
        // One cell short: the mark takes three, so the name keeps four.
        {"Is ", "ABCDEFGH", "!", 11, "Is " + mark + "EFGH!"},
        {"Is ", "ABCDEFGH", "!", 12, "Is ABCDEFGH!"},
        {"", "/A/LONG/PATH/FILES.TAG", "", 12, mark + "FILES.TAG"},
        // No room even for the mark and a character: the mark alone.
        {"Is ", "ABCDEFGH", "!", 7, "Is " + mark + "!"},
        {"Is ", "ABCDEFGH", "!", 3, "Is " + mark + "!"},
        {"", "", "", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fitted);
        EXPECT_EQ(withNameFitted(c.before, c.name, c.after, c.width), c.fitted);
    }
}

TEST(FittedName, FillsAnEightyColumnRowByDefault) {
    const std::string name(100, 'N');
    EXPECT_EQ(withNameFitted("Before ", name, " after", 80).size(), 80u);
    EXPECT_EQ(withNameFitted("Before ", name, " after"), withNameFitted("Before ", name, " after", 80));
}

}  // namespace
}  // namespace kelpin
