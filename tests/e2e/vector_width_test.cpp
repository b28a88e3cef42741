// The search at each width that KELPIN_VECTOR_WIDTH caps it to, through the
// real program: every width finds the same hits.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "journey.h"
#include "state/text.h"

namespace kelpin::e2e {
namespace {

constexpr const char* needle = "netfax";

// File lines longer than the widest vectors, with the string in mixed case
// at offsets across them after the name, and a near miss on the others.
struct ListWithHits {
    std::string text;
    std::vector<std::string> hitLines;
};

ListWithHits listWithHits() {
    ListWithHits list;
    for (int n = 1; n <= 40; ++n) {
        std::string line = "FILE" + std::to_string(n) + ".ZIP  ";
        line.resize(150, static_cast<char>('a' + n % 26));
        const std::size_t at = static_cast<std::size_t>(12 + n * 23 % 132);
        const bool hit = n % 3 == 1;
        line.replace(at, 6, hit ? (n % 2 ? "NetFax" : "nETfAX") : "netfa_");
        if (hit) list.hitLines.push_back(line.substr(0, 80));
        list.text += line + "\r\n";
    }
    return list;
}

class VectorWidthCap : public Journey {
protected:
    // Each hit's heading and the start of its line, skipping each, to the end.
    std::vector<std::string> searchAllWith(const std::string& width) {
        startWith(listWithHits().text, "files.lst", {{"KELPIN_VECTOR_WIDTH", width}});
        answer("B", prompt::searchString);
        session->type(std::string(needle) + "\r");
        std::vector<std::string> seen;
        for (int hits = 1;; ++hits) {
            EXPECT_TRUE(session->waitUntil([&] {
                return (prompt::isHitHeading(session->rowText(4), upper(needle), hits) &&
                        session->findText(prompt::hit)) ||
                       session->findText(prompt::endOfList);
            })) << session->screenText();
            if (session->findText(prompt::endOfList)) break;
            seen.push_back(session->rowText(4));
            seen.push_back(session->rowText(5));
            session->type("s\r");
            if (hits > 40) break;
        }
        answer("", prompt::mainMenu);
        quitFromMenu();
        return seen;
    }
};

TEST_F(VectorWidthCap, PlainAndSse2FindTheSameHits) {
    const std::vector<std::string> plain = searchAllWith("plain");
    const std::vector<std::string> hitLines = listWithHits().hitLines;
    ASSERT_EQ(plain.size(), 2 * hitLines.size()) << ::testing::PrintToString(plain);
    for (std::size_t hit = 0; hit < hitLines.size(); ++hit) {
        EXPECT_EQ(plain[2 * hit + 1], hitLines[hit]);
        EXPECT_TRUE(prompt::isHitHeading(plain[2 * hit], upper(needle), static_cast<std::int64_t>(hit) + 1))
            << plain[2 * hit];
    }
    session.reset();
    EXPECT_EQ(searchAllWith("sse2"), plain);
}

}  // namespace
}  // namespace kelpin::e2e
