// Letters beyond ASCII in either case through the real program: with --fold
// the search takes the code page's pairs for one another (437's ä and Ä, é
// and É; 866's а to я and А to Я), and its headings show the string in
// capitals; without it, as always, only a to z fold.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "journey.h"
#include "screen_prompts.h"

namespace kelpin::e2e {
namespace {

// Code page 437: "KÄSE AUS DER SCHWEIZ", "Käse und Brot", "Café crème".
const std::string capitalsLine = "KASE.ZIP    K\x8ESE AUS DER SCHWEIZ";
const std::string smallLine = "KAESE.ZIP   K\x84se und Brot";
const std::string cafeLine = "CAFE.ZIP    CAF\x90 cr\x8Ame";
const std::string cp437List = capitalsLine + "\r\n" + smallLine + "\r\n" + cafeLine + "\r\n";

// Code page 866: "ДРАКОН И РЫЦАРЬ" and "Модем".
const std::string dragonLine = "DRAGON.ZIP  \x84\x90\x80\x8A\x8E\x8D \x88 \x90\x9B\x96\x80\x90\x9C";
const std::string cp866List = "MODEM.ZIP   \x8C\xAE\xA4\xA5\xAC\r\n" + dragonLine + "\r\n";

class FoldJourney : public Journey {
protected:
    void start(const std::string& list, const std::vector<std::string>& arguments) {
        Launch launch;
        launch.arguments = arguments;
        ASSERT_NO_FATAL_FAILURE(startWith(list, launch));
    }
    // Searches for the typed string, skips every hit, and gives the lines
    // offered; each hit's heading must show the string as `shown`.
    std::vector<std::string> hitsFor(const std::string& typed, const std::string& shown) {
        std::vector<std::string> lines;
        answer("B", prompt::searchString);
        session->type(typed + "\r");
        // Each hit is told by its heading's count, the end by its line.
        for (int count = 1; count <= 10; ++count) {
            EXPECT_TRUE(session->waitUntil([&] {
                return session->findText(prompt::endOfList) ||
                       (prompt::isHitHeading(session->rowText(4), shown, count) && session->findText(prompt::hit));
            })) << session->screenText();
            if (session->findText(prompt::endOfList)) break;
            lines.push_back(session->rowText(5));
            session->type("S\r");
        }
        EXPECT_TRUE(session->waitForText(prompt::mainMenu)) << session->screenText();
        return lines;
    }
};

TEST_F(FoldJourney, InCodePage437TheUmlautsAndAccentsFoldWithTheOption) {
    ASSERT_NO_FATAL_FAILURE(start(cp437List, {"--fold"}));
    EXPECT_EQ(hitsFor("k\xC3\xA4se", "KÄSE"),
              (std::vector<std::string>{"KASE.ZIP    KÄSE AUS DER SCHWEIZ", "KAESE.ZIP   Käse und Brot"}));
    // 437 has no È: è keeps to itself.
    EXPECT_EQ(hitsFor("caf\xC3\xA9 cr\xC3\xA8me", "CAFÉ CRèME"), (std::vector<std::string>{"CAFE.ZIP    CAFÉ crème"}));
    ASSERT_NO_FATAL_FAILURE(quitFromMenu());
}

TEST_F(FoldJourney, WithoutTheOptionOnlyAToZFoldAsAlways) {
    ASSERT_NO_FATAL_FAILURE(start(cp437List, {}));
    EXPECT_EQ(hitsFor("k\xC3\xA4se", "KäSE"), (std::vector<std::string>{"KAESE.ZIP   Käse und Brot"}));
    EXPECT_EQ(hitsFor("caf\xC3\xA9", "CAFé"), (std::vector<std::string>{}));
    ASSERT_NO_FATAL_FAILURE(quitFromMenu());
}

TEST_F(FoldJourney, InCodePage866TheCyrillicLettersFoldWithTheOption) {
    ASSERT_NO_FATAL_FAILURE(start(cp866List, {"--code-page", "866", "--fold"}));
    EXPECT_EQ(hitsFor("рыцарь", "РЫЦАРЬ"), (std::vector<std::string>{"DRAGON.ZIP  ДРАКОН И РЫЦАРЬ"}));
    EXPECT_EQ(hitsFor("МОДЕМ", "МОДЕМ"), (std::vector<std::string>{"MODEM.ZIP   Модем"}));
    ASSERT_NO_FATAL_FAILURE(quitFromMenu());
}

TEST_F(FoldJourney, InCodePage866WithoutTheOptionTheCaseMustMatch) {
    ASSERT_NO_FATAL_FAILURE(start(cp866List, {"--code-page", "866"}));
    EXPECT_EQ(hitsFor("рыцарь", "рыцарь"), (std::vector<std::string>{}));
    EXPECT_EQ(hitsFor("Модем", "Модем"), (std::vector<std::string>{"MODEM.ZIP   Модем"}));
    ASSERT_NO_FATAL_FAILURE(quitFromMenu());
}

}  // namespace
}  // namespace kelpin::e2e
