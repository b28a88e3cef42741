// Lists in the DOS code pages of Europe and Russia through the real program:
// with --code-page (or KELPIN_CODE_PAGE) each byte is the page's character
// on the page, in a hit, in the tag viewer and on paper, and a typed letter
// is the page's byte; the tag file keeps the list's own bytes, and --tags
// writes them as the page's characters. Without the
// option such a list is drawn in code page 437, as always.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "journey.h"
#include "piped_run.h"
#include "screen_prompts.h"
#include "support/built_locale.h"

namespace kelpin::e2e {
namespace {

// "Дракон и рыцарь" and "Модем для BBS" in code page 866.
const std::string dragonLine = "DRAGON.ZIP  \x84\xE0\xA0\xAA\xAE\xAD \xA8 \xE0\xEB\xE6\xA0\xE0\xEC";
const std::string modemLine = "MODEM.ZIP   \x8C\xAE\xA4\xA5\xAC \xA4\xAB\xEF BBS";
const std::string cp866List = "BOX.ZIP     \xC9\xCD\xBB \xB0\xB1\xB2\r\n" + modemLine + "\r\n" + dragonLine + "\r\n";

// "Smørrebrød på øen" and "Ærø" in code page 850.
const std::string smorrebrodLine = "SMORRE.ZIP  Sm\x9Brrebr\x9B\x64 p\x86 \x9B\x65n";
const std::string aeroLine = "AERO.ZIP    \x92r\x9B";
const std::string cp850List = aeroLine + "\r\n" + smorrebrodLine + "\r\n";

class CodePageJourney : public Journey {
protected:
    // Starts on the list with these arguments and environment, with a
    // stand-in spooler that keeps what it is given in the file "printed".
    void start(const std::string& list, const std::vector<std::string>& arguments,
               std::map<std::string, std::string> environment = {}) {
        dir.writeFile("lp", "#!/bin/sh\ncat > \"$(dirname \"$0\")/printed\"\n");
        ASSERT_EQ(::chmod((dir.path() + "/lp").c_str(), 0755), 0);
        Launch launch;
        launch.arguments = arguments;
        launch.environment = std::move(environment);
        launch.environment["PATH"] = dir.path() + ":/usr/bin:/bin";
        ASSERT_NO_FATAL_FAILURE(startWith(list, launch));
    }
    // Searches for the string and tags the first hit, whose line row 5 shows.
    void tagFirstHit(const std::string& typed, const std::string& shownLine) {
        ASSERT_NO_FATAL_FAILURE(answer("B", prompt::searchString));
        ASSERT_NO_FATAL_FAILURE(answer(typed, prompt::hit));
        EXPECT_EQ(session->rowText(5), shownLine) << session->screenText();
        ASSERT_NO_FATAL_FAILURE(answer("T", prompt::mainMenuTitle));
    }
    // The tag viewer's rows 2 and on, then the printout after the header.
    void expectTagsShownAndPrinted(const std::vector<std::string>& lines) {
        ASSERT_NO_FATAL_FAILURE(answer("C", prompt::tagFileEnd));
        std::string printedLines;
        for (std::size_t at = 0; at < lines.size(); ++at) {
            EXPECT_EQ(session->rowText(static_cast<int>(at) + 2), lines[at]) << session->screenText();
            printedLines += lines[at] + "\r\n";
        }
        session->type("k");
        ASSERT_TRUE(session->waitForText(prompt::mainMenuTitle)) << session->screenText();
        session->type("D\r");
        const auto printed = [&] {
            std::ifstream in(dir.path() + "/printed", std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        };
        ASSERT_TRUE(session->waitUntil([&] {
            const std::string paper = printed();
            return paper.size() >= printedLines.size() && paper.ends_with(printedLines);
        })) << printed();
        ASSERT_TRUE(session->waitForText(prompt::mainMenuTitle)) << session->screenText();
    }
};

TEST_F(CodePageJourney, ACp866ListShowsItsLettersAndTheTypedLettersFindItsBytes) {
    ASSERT_NO_FATAL_FAILURE(start(cp866List, {"--code-page", "866"}));
    ASSERT_NO_FATAL_FAILURE(answer("A", prompt::page));
    EXPECT_EQ(session->rowText(1), "A BOX.ZIP     ╔═╗ ░▒▓") << session->screenText();
    EXPECT_EQ(session->rowText(2), "B MODEM.ZIP   Модем для BBS");
    EXPECT_EQ(session->rowText(3), "C DRAGON.ZIP  Дракон и рыцарь");
    ASSERT_NO_FATAL_FAILURE(tag("B", "MODEM.ZIP   Модем для BBS"));
    ASSERT_NO_FATAL_FAILURE(answer("X", prompt::mainMenuTitle));
    // Typed in UTF-8, as the terminal sends it.
    ASSERT_NO_FATAL_FAILURE(tagFirstHit("рыцарь", "DRAGON.ZIP  Дракон и рыцарь"));
    EXPECT_EQ(tagLinesAfterHeader(), modemLine + "\r\n" + dragonLine + "\r\n");
    ASSERT_NO_FATAL_FAILURE(expectTagsShownAndPrinted({"MODEM.ZIP   Модем для BBS", "DRAGON.ZIP  Дракон и рыцарь"}));
    ASSERT_NO_FATAL_FAILURE(quitFromMenu());
    // The same lines as text for a pipe, by the option and by the variable.
    const std::string text = "MODEM.ZIP   Модем для BBS\nDRAGON.ZIP  Дракон и рыцарь\n";
    for (const PipedLaunch& launch :
         {PipedLaunch{KELPIN_BINARY, {"--code-page", "866", "--tags", "files.lst"}, dir.path(), {}},
          PipedLaunch{KELPIN_BINARY, {"--tags", "files.lst"}, dir.path(), {{"KELPIN_CODE_PAGE", "866"}}}}) {
        const PipedRun run = runPiped(launch);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, text);
    }
}

TEST_F(CodePageJourney, ACp850ListNamedByTheVariableShowsItsLetters) {
    ASSERT_NO_FATAL_FAILURE(start(cp850List, {}, {{"KELPIN_CODE_PAGE", "850"}}));
    ASSERT_NO_FATAL_FAILURE(answer("A", prompt::page));
    EXPECT_EQ(session->rowText(1), "A AERO.ZIP    Ærø") << session->screenText();
    EXPECT_EQ(session->rowText(2), "B SMORRE.ZIP  Smørrebrød på øen");
    ASSERT_NO_FATAL_FAILURE(answer("X", prompt::mainMenuTitle));
    // ø is 0x9B in code page 850, ¢ in 437.
    ASSERT_NO_FATAL_FAILURE(tagFirstHit("brød", "SMORRE.ZIP  Smørrebrød på øen"));
    EXPECT_EQ(tagLinesAfterHeader(), smorrebrodLine + "\r\n");
    ASSERT_NO_FATAL_FAILURE(expectTagsShownAndPrinted({"SMORRE.ZIP  Smørrebrød på øen"}));
    ASSERT_NO_FATAL_FAILURE(quitFromMenu());
}

// As always: the bytes drawn and printed as code page 437's glyphs, and a
// Cyrillic letter typed is no key.
TEST_F(CodePageJourney, WithoutTheOptionTheListIsCodePage437AsAlways) {
    ASSERT_NO_FATAL_FAILURE(start(cp866List, {}));
    ASSERT_NO_FATAL_FAILURE(answer("A", prompt::page));
    EXPECT_EQ(session->rowText(2), "B MODEM.ZIP   î«ñÑ¼ ñ½∩ BBS") << session->screenText();
    EXPECT_EQ(session->rowText(3), "C DRAGON.ZIP  äαá¬«¡ ¿ αδµáα∞");
    ASSERT_NO_FATAL_FAILURE(answer("X", prompt::mainMenuTitle));
    ASSERT_NO_FATAL_FAILURE(tagFirstHit("рыцарь bbs", "MODEM.ZIP   î«ñÑ¼ ñ½∩ BBS"));
    EXPECT_EQ(tagLinesAfterHeader(), modemLine + "\r\n");
    ASSERT_NO_FATAL_FAILURE(expectTagsShownAndPrinted({"MODEM.ZIP   î«ñÑ¼ ñ½∩ BBS"}));
    ASSERT_NO_FATAL_FAILURE(quitFromMenu());
}

// Outside UTF-8 a letter goes out as the locale's own byte where its
// character set has it (KOI8-R has Cyrillic), and is typed from it too.
TEST_F(CodePageJourney, InAKoi8LocaleTheLettersAreTheLocalesBytes) {
    const test::BuiltLocale koi8("ru_RU", "KOI8-R");
    ASSERT_NO_FATAL_FAILURE(start(cp866List, {"--code-page=866"},
                                  {{"LOCPATH", koi8.path()}, {"LANG", koi8.name()}, {"LC_ALL", koi8.name()}}));
    ASSERT_NO_FATAL_FAILURE(answer("A", prompt::page));
    // "Модем для" in KOI8-R.
    EXPECT_NE(session->rawOutput().find("\xED\xCF\xC4\xC5\xCD \xC4\xCC\xD1 BBS"), std::string::npos)
        << session->rawOutput();
    ASSERT_NO_FATAL_FAILURE(answer("X", prompt::mainMenuTitle));
    // "рыцарь" typed in KOI8-R finds the 866 bytes.
    ASSERT_NO_FATAL_FAILURE(answer("B", prompt::searchString));
    session->type("\xD2\xD9\xC3\xC1\xD2\xD8\r");
    ASSERT_TRUE(session->waitForText(prompt::hit)) << session->screenText();
    ASSERT_NO_FATAL_FAILURE(answer("T", prompt::mainMenuTitle));
    EXPECT_EQ(tagLinesAfterHeader(), dragonLine + "\r\n");
    ASSERT_NO_FATAL_FAILURE(quitFromMenu());
}

}  // namespace
}  // namespace kelpin::e2e
