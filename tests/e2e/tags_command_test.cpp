// `kelpin --tags NAME` through the real binary in a pipeline: the tagged
// lines as text, each byte as the glyph the screen shows, in the locale's
// encoding; the header and a tag still being written left out.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "piped_run.h"
#include "support/built_locale.h"
#include "support/tag_file_header.h"
#include "support/temporary_directory.h"

namespace kelpin::e2e {
namespace {

// ESC [31m, a bell, a lone CR, é (0x82), ╔═╗ (0xC9 0xCD 0xBB) and the house (0x7F).
const std::string oddLine = "ODD.ZIP  \x1b[31m\x07 cr\rcr caf\x82 \xc9\xcd\xbb \x7f";
const std::map<std::string, std::string> oddLineIn = {
    {"C.UTF-8", "ODD.ZIP  ←[31m• cr♪cr café ╔═╗ ⌂"},
    // Outside UTF-8 no terminal's line-drawing set: boxes as ASCII look-alikes.
    {"C", "ODD.ZIP  <[31m? cr?cr cafe +-+ ?"},
    {"latin1", "ODD.ZIP  <[31m? cr?cr caf\xe9 +-+ ?"},
};

class TagsCommand : public testing::Test {
protected:
    PipedRun tags(const std::string& listName, const std::map<std::string, std::string>& environment = {}) {
        return runPiped({KELPIN_BINARY, {"--tags", listName}, dir.path(), environment});
    }
    test::TemporaryDirectory dir;
};

TEST_F(TagsCommand, WritesEveryFinishedTaggedLineAsItsGlyphsInTheLocalesEncoding) {
    const std::string longLine = "LONG.ZIP  " + std::string(3 << 20, 'x');  // past a map window
    dir.writeFile("FILES.LST", "KELP.ZIP  Seaweed recipes\r\n");
    dir.writeFile("FILES.TAG", test::tagFileHeader("FILES.LST") + "KELP.ZIP  Seaweed recipes\r\n" + oddLine +
                                   "\r\npath: \\BEEHIVE\\GAMES\r\n" + "LF.ZIP  only an LF\n" + longLine +
                                   "\r\n\r\nHALF.ZIP  a tag still being wri");
    const test::BuiltLocale latin1("en_US", "ISO-8859-1");
    const std::map<std::string, std::map<std::string, std::string>> environments = {
        {"C.UTF-8", {}},
        {"C", {{"LC_ALL", "C"}, {"LANG", "C"}}},
        {"latin1", {{"LOCPATH", latin1.path()}, {"LC_ALL", latin1.name()}, {"LANG", latin1.name()}}},
    };
    for (const auto& [locale, environment] : environments) {
        SCOPED_TRACE(locale);
        const PipedRun run = tags("files.lst", environment);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.out, "KELP.ZIP  Seaweed recipes\n" + oddLineIn.at(locale) +
                               "\npath: \\BEEHIVE\\GAMES\nLF.ZIP  only an LF\n" + longLine + "\n\n");
    }
}

TEST_F(TagsCommand, ATagFileWithoutTaggedLinesWritesNothing) {
    const struct {
        const char* name;
        std::string tagFile;
        std::string out;
    } cases[] = {
        {"empty", "", ""},
        {"the header alone", test::tagFileHeader("FILES.LST"), ""},
        {"a header being written", "<<<  Files Tagged", ""},
        // Made by hand, not by kelpin: every line is a tagged one.
        {"no header", "KELP.ZIP  Seaweed recipes\r\n", "KELP.ZIP  Seaweed recipes\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dir.writeFile("FILES.TAG", c.tagFile);
        const PipedRun run = tags("FILES.LST");
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, "");
    }
}

// As a tool that reads a missing file would: the name and the system's
// reason on standard error, nothing on standard output, status 1.
TEST_F(TagsCommand, AMissingTagFileIsAFailureThatSaysWhy) {
    dir.writeFile("FILES.LST", "KELP.ZIP  Seaweed recipes\r\n");
    const struct {
        const char* listName;
        std::string err;
    } cases[] = {
        {"files.lst", "kelpin: FILES.TAG: No such file or directory\n"},
        {"gone/files.lst", "kelpin: GONE/FILES.LST: no directory GONE\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.listName);
        const PipedRun run = tags(c.listName);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, c.err);
    }
}

TEST_F(TagsCommand, TaggedLinesThatCannotBeWrittenAreAFailure) {
    dir.writeFile("FILES.TAG", test::tagFileHeader("FILES.LST") + "KELP.ZIP  Seaweed recipes\r\n");
    PipedLaunch launch(KELPIN_BINARY, {"--tags", "files.lst"}, dir.path());
    launch.closedOutput = true;
    const PipedRun run = runPiped(launch);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "kelpin: cannot write to standard output: Bad file descriptor\n");
}

}  // namespace
}  // namespace kelpin::e2e
