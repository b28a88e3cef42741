// `kelpin --copy DEST NAME` through the real binary, as a shell runs it: the
// tagged lines' files copied from their areas of a list's folder, a folder
// tree, an ISO image or a shelf, never over a file, each whole or absent, a
// name that could reach outside refused, and one summary line.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "other_user.h"
#include "piped_run.h"
#include "pty_session.h"
#include "support/case_name.h"
#include "support/disc_tools.h"
#include "support/file_bytes.h"
#include "support/tag_file_header.h"
#include "support/temporary_directory.h"

namespace kelpin::e2e {
namespace {

namespace fs = std::filesystem;
using test::PrintTo;

// The tag file's lines as kelpin writes them, after its header.
std::string tagFile(const std::string& listName, const std::vector<std::string>& lines) {
    std::string bytes = test::tagFileHeader(listName);
    for (const std::string& line : lines) bytes += line + "\r\n";
    return bytes;
}

// The names in a folder, dot files included, in byte order.
std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    if (!fs::exists(folder)) return names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::ranges::sort(names);
    return names;
}

// The copies in the folder copied to, dot files among them: temporary ones
// left behind would show.
std::map<std::string, std::string> filesIn(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const std::string& name : namesIn(folder)) files[name] = test::readBytes(folder + "/" + name);
    return files;
}

class CopyCommand : public testing::Test {
protected:
    std::string path(const std::string& name) const { return dir.path() + "/" + name; }
    void write(const std::string& name, const std::string& bytes) const { test::writeTreeFile(path(name), bytes); }
    PipedRun copy(const std::string& listName, const std::map<std::string, std::string>& environment = {}) const {
        return runPiped({KELPIN_BINARY, {"--copy", "out", listName}, dir.path(), environment});
    }
    // Files large enough that, slowed down, their copy lasts seconds.
    void writeSlowCopies() const {
        std::string lines;
        for (int i = 0; i < 2; ++i) {
            const std::string name = "BIG" + std::to_string(i) + ".ZIP";
            write("area/" + name, std::string(std::size_t{17} << 20, static_cast<char>('a' + i)));
            lines += name + "  big\r\n";
        }
        write("area/FILES.LST", lines);
        write("area/FILES.TAG", test::tagFileHeader("AREA/FILES.LST") + lines);
    }

    // Three areas of a tree of 101 files each, all tagged, ADV.ARC in each:
    // the same bytes in A and B, others in C. Gives what out is to hold.
    std::map<std::string, std::string> writeManyFiles() const {
        std::vector<std::string> tagged;
        std::map<std::string, std::string> expected;
        for (const std::string area : {"A", "B", "C"}) {
            tagged.push_back("path: \\" + area);
            std::string list;
            for (int i = 0; i < 100; ++i) {
                const std::string name = area + std::to_string(i) + ".ZIP";
                const std::string bytes = name + std::string(static_cast<std::size_t>(i) * 97, static_cast<char>(i));
                write("tree/" + area + "/" + name, bytes);
                expected[name] = bytes;
                list += name + "  a file\r\n";
                tagged.push_back(name + "  a file");
            }
            write("tree/" + area + "/FILES.BBS", list + "ADV.ARC  adventure\r\n");
            write("tree/" + area + "/ADV.ARC", area == "C" ? "another adventure" : "adventure");
            tagged.push_back("ADV.ARC  adventure");
        }
        expected["ADV.ARC"] = "adventure";
        write("TREE.TAG", tagFile("tree", tagged));
        return expected;
    }

    test::TemporaryDirectory dir;
};

// Each name is there to be copied, as a file of exactly that name where the
// file system allows one, so only the refusal keeps it from being copied.
TEST_F(CopyCommand, ANameThatCouldReachOutsideItsAreaOrTheFolderIsRefused) {
    const struct {
        std::string name;
        std::string shown;
        std::string why;
    } refused[] = {
        {"..\\..\\X.TXT", "..\\\\..\\\\X.TXT", "a path"},
        {"\\X.TXT", "\\\\X.TXT", "a path"},
        {"C:\\X.TXT", "C:\\\\X.TXT", "a drive"},
        {"c:X.TXT", "c:X.TXT", "a drive"},
        {"/X.TXT", "/X.TXT", "a path"},
        {"..", "..", "the folder above"},
        {".", ".", "the folder itself"},
        {"CON", "CON", "a DOS device"},
        {"nul.txt", "nul.txt", "a DOS device"},
        {"Com1.zip", "Com1.zip", "a DOS device"},
        {"LPT9.ARC", "LPT9.ARC", "a DOS device"},
        {"AUX", "AUX", "a DOS device"},
        {"PRN.", "PRN.", "a DOS device"},
        {"CLOCK$", "CLOCK$", "a DOS device"},
        {"A\x01"
         "B.ZIP",
         "A\\x01B.ZIP", "a control byte"},
        {"\x1b[2J.ZIP", "\\x1b[2J.ZIP", "a control byte"},
        {"DEL\x7f.ZIP", "DEL\\x7f.ZIP", "a control byte"},
    };
    // Names that only look like them are copied.
    const std::vector<std::string> copied = {"COM0.ZIP", "CONFIG.SYS", "LPT10.ARC", "NULL.TXT", "X.TXT"};
    std::vector<std::string> lines;
    for (const auto& c : refused) {
        lines.push_back(c.name + "  a hostile line");
        if (c.name.find('/') == std::string::npos && c.name != "." && c.name != "..") write("area/" + c.name, c.name);
    }
    for (const std::string& name : copied) {
        lines.push_back(name + "  a harmless line");
        write("area/" + name, name);
    }
    write("X.TXT", "outside the area");
    write("area/FILES.LST", "");
    write("area/FILES.TAG", tagFile("AREA/FILES.LST", lines));
    // The same area on a disc image, its lines under the area's heading.
    test::makeIsoImage(path("area"), path("CPM.ISO"));
    lines.insert(lines.begin(), "path: \\");
    write("CPM.TAG", tagFile("CPM.ISO", lines));

    std::string summary = "5 copied to out, " + std::to_string(std::size(refused)) + " refused:";
    const char* separator = " ";
    for (const auto& c : refused) {
        summary += separator + c.shown + " (" + c.why + ")";
        separator = ", ";
    }
    for (const char* list : {"area/files.lst", "cpm.iso"}) {
        SCOPED_TRACE(list);
        fs::remove_all(path("out"));
        const PipedRun run = copy(list);
        EXPECT_EQ(run.out, summary + "\n");
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(namesIn(path("out")), copied);
    }
    EXPECT_EQ(test::readBytes(path("X.TXT")), "outside the area");
}

struct SummaryCase {
    const char* name;
    // The list's folder as the case leaves it, the list FILES.LST in it.
    std::map<std::string, std::string> area;
    std::string list;
    std::vector<std::string> tagged;
    // What out holds before the run.
    std::map<std::string, std::string> before;
    std::string summary;
    int status;
    // What out holds after it.
    std::map<std::string, std::string> after;
};

const std::string games = "path: \\GAMES\r\n";
const std::string utils = "path: \\UTILS\r\n";

const SummaryCase summaryCases[] = {
    {"EveryFileCopied",
     {{"A.ZIP", "a"}, {"B.ZIP", "b"}},
     "",
     {"A.ZIP  one", "B.ZIP  two"},
     {},
     "2 copied to out",
     0,
     {{"A.ZIP", "a"}, {"B.ZIP", "b"}}},
    {"NoFileLineTagged", {}, "", {"  a description", ""}, {}, "0 copied to out", 0, {}},
    {"AFileTaggedTwiceInEitherCase",
     {{"A.ZIP", "a"}},
     "",
     {"A.ZIP  one", "a.zip  one"},
     {},
     "1 copied to out",
     0,
     {{"A.ZIP", "a"}}},
    {"NamesWithoutCaseTheIsoVersionNoPart",
     {{"adv.arc", "adv"}, {"ZAP.COM;1", "zap"}},
     "",
     {"ADV.ARC;1  adventure", "zap.com  zapper"},
     {},
     "2 copied to out",
     0,
     {{"adv.arc", "adv"}, {"ZAP.COM", "zap"}}},
    {"AlreadyThere",
     {{"A.ZIP", "a"}, {"B.ZIP", "b"}},
     "",
     {"A.ZIP  one", "B.ZIP  two"},
     {{"a.zip", "a"}},
     "1 copied to out, 1 already there",
     0,
     {{"a.zip", "a"}, {"B.ZIP", "b"}}},
    {"ADifferentFileIsLeftAlone",
     {{"A.ZIP", "a"}, {"B.ZIP", "b"}},
     "",
     {"A.ZIP  one", "B.ZIP  two"},
     {{"a.zip", "mine"}},
     "1 copied to out, 1 not copied over a different file: A.ZIP",
     1,
     {{"a.zip", "mine"}, {"B.ZIP", "b"}}},
    {"NotFoundNotAFile",
     {{"A.ZIP", "a"}, {"SUB/FILES.BBS", ""}},
     "",
     {"A.ZIP  one", "GONE.ZIP  x", "SUB  y"},
     {},
     "1 copied to out, 1 not found: GONE.ZIP, 1 not a file: SUB",
     1,
     {{"A.ZIP", "a"}}},
    {"TheListsOwnHeadings",
     {{"ROOT.TXT", "root"}, {"GAMES/ADV.ARC", "adv"}, {"UTILS/ZAP.COM", "zap"}, {"UTILS/ADV.ARC", "other"}},
     "ROOT.TXT  before any heading\r\n" + games + "ADV.ARC  adventure\r\nBOTH.ARC  twice\r\n" + utils +
         "ZAP.COM  zapper\r\nBOTH.ARC  twice\r\n",
     {"ROOT.TXT  before any heading", "ADV.ARC  adventure", "ZAP.COM  zapper", "BOTH.ARC  twice",
      "OLD.ARC  tagged once, gone from the list"},
     {},
     "3 copied to out, 1 under two headings: BOTH.ARC, 1 not in the list: OLD.ARC",
     1,
     {{"ADV.ARC", "adv"}, {"ROOT.TXT", "root"}, {"ZAP.COM", "zap"}}},
    {"AHeadingThatClimbsOut",
     {{"ADV.ARC", "adv"}},
     "path: \\..\\..\r\nADV.ARC  adventure\r\n",
     {"ADV.ARC  adventure"},
     {},
     "0 copied to out, 1 refused: ADV.ARC (its area holds the folder above)",
     1,
     {}},
};

class CopySummary : public testing::TestWithParam<SummaryCase> {};

TEST_P(CopySummary, SaysWhatWasCopiedAndWhyEachOtherFileWasNot) {
    const SummaryCase& c = GetParam();
    const test::TemporaryDirectory dir;
    for (const auto& [name, bytes] : c.area) test::writeTreeFile(dir.path() + "/area/" + name, bytes);
    for (const auto& [name, bytes] : c.before) test::writeTreeFile(dir.path() + "/out/" + name, bytes);
    test::writeTreeFile(dir.path() + "/area/FILES.LST", c.list);
    std::string tags = test::tagFileHeader("AREA/FILES.LST");
    for (const std::string& line : c.tagged) tags += line + "\r\n";
    test::writeTreeFile(dir.path() + "/area/FILES.TAG", tags);

    const PipedRun run = runPiped({KELPIN_BINARY, {"--copy", "out", "area/files.lst"}, dir.path()});
    EXPECT_EQ(run.out, c.summary + "\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, c.status);
    std::map<std::string, std::string> after;
    for (const std::string& name : namesIn(dir.path() + "/out"))
        after[name] = test::readBytes(dir.path() + "/out/" + name);
    EXPECT_EQ(after, c.after);
}

INSTANTIATE_TEST_SUITE_P(Cases, CopySummary, testing::ValuesIn(summaryCases), test::caseName);

// A disc's tagged lines stand under their areas' headings in its tag file:
// each file comes from its area, wherever the disc keeps it.
TEST_F(CopyCommand, ADiscsFilesComeFromTheAreasOfTheirHeadings) {
    write("tree/GAMES/FILES.BBS", "ADV.ARC  adventure\r\n");
    write("tree/GAMES/ADV.ARC", "adventure");
    write("tree/UTILS/FILES.BBS", "ZAP.COM  zapper\r\nADV.ARC  another\r\n");
    write("tree/UTILS/ZAP.COM", "zapper");
    write("tree/UTILS/ADV.ARC", "not this one");
    test::makeIsoImage(path("tree"), path("CPM.ISO"));
    fs::create_directory(path("shelf"));
    fs::copy_file(path("CPM.ISO"), path("shelf/CPM.ISO"));
    const std::vector<std::string> tagged = {"path: \\GAMES", "ADV.ARC  adventure", "path: \\UTILS", "ZAP.COM  zapper",
                                             "GONE.COM  not on the disc"};
    std::vector<std::string> shelved = {"path: \\CPM.ISO\\GAMES", "ADV.ARC  adventure", "path: \\CPM.ISO\\UTILS",
                                        "ZAP.COM  zapper", "GONE.COM  not on the disc"};
    const struct {
        const char* disc;
        std::string tagFile;
        std::vector<std::string> lines;
    } discs[] = {
        {"tree", "TREE.TAG", tagged},
        {"cpm.iso", "CPM.TAG", tagged},
        {"shelf", "SHELF.TAG", shelved},
    };
    for (const auto& c : discs) {
        SCOPED_TRACE(c.disc);
        fs::remove_all(path("out"));
        write(c.tagFile, tagFile(c.disc, c.lines));
        const PipedRun run = copy(c.disc);
        EXPECT_EQ(run.out, "2 copied to out, 1 not found: GONE.COM\n");
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(namesIn(path("out")), (std::vector<std::string>{"ADV.ARC", "ZAP.COM"}));
        EXPECT_EQ(test::readBytes(path("out/ADV.ARC")), "adventure");
        EXPECT_EQ(test::readBytes(path("out/ZAP.COM")), "zapper");
    }
}

// Enough files for several batches to be forced to disk one after another,
// and a name met again in a later area while its first copy may still be on
// its way: it is compared with that copy as it will stand.
const std::string manyFilesSummary = "301 copied to out, 1 already there, 1 not copied over a different file: ADV.ARC";

TEST_F(CopyCommand, ManyFilesComeWholeAndANameMetAgainIsComparedWithItsCopy) {
    const std::map<std::string, std::string> expected = writeManyFiles();
    const PipedRun run = copy("tree");
    EXPECT_EQ(run.out, manyFilesSummary + "\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(filesIn(path("out")), expected);
}

// Where the process may start no thread (a user's limit on processes), the
// program forces each batch to disk itself. The limit counts every process
// of the user, so the run is made as a user no other process runs as.
TEST_F(CopyCommand, WithoutAThreadToBeHadTheCopiesComeAsWell) {
    if (const std::string why = whyNotAsNobody(); !why.empty()) GTEST_SKIP() << why;
    const std::map<std::string, std::string> expected = writeManyFiles();
    const std::string user = std::to_string(40000 + ::getpid() % 20000);
    test::runTool({"chown", "-R", user + ":" + user, dir.path()}, dir.path());
    Launch launch;
    launch.arguments = {
        "--reuid=" + user, "--regid=" + user, "--clear-groups", "--", KELPIN_BINARY, "--copy", "out", "tree"};
    launch.limits = {{RLIMIT_NPROC, 1}};
    // The leak check at the end would want a thread of its own.
    launch.environment = {{"ASAN_OPTIONS", "detect_leaks=0"}};
    PtySession session(setprivPath(), dir.path(), launch);
    const std::optional<ExitStatus> end = session.waitForExit(std::chrono::seconds(60));
    ASSERT_TRUE(end && end->exited) << session.screenText();
    EXPECT_EQ(end->code, 1) << session.screenText();
    EXPECT_EQ(session.rowText(1), manyFilesSummary) << session.screenText();
    EXPECT_EQ(filesIn(path("out")), expected);
}

// Of two names in an image equal but for case, the one spelt as the line
// spells it is copied, whichever of them the image holds first.
TEST_F(CopyCommand, InAnImageTheNameSpeltAsTaggedWinsOverOneEqualButForCase) {
    write("tree/A/FILES.BBS", "ADV.ARC  adventure\r\n");
    write("tree/A/ADV.ARC", "upper");
    write("tree/A/adv.arc", "lower");
    write("tree/B/FILES.BBS", "zap.com  zapper\r\n");
    write("tree/B/ZAP.COM", "upper");
    write("tree/B/zap.com", "lower");
    test::makeIsoImage(path("tree"), path("CPM.ISO"));
    // A zip holds its members in the order given: the other one first in each area.
    test::runTool({"zip", "-q", "-X", path("CPM.ZIP"), "A/FILES.BBS", "A/adv.arc", "A/ADV.ARC", "B/FILES.BBS",
                   "B/ZAP.COM", "B/zap.com"},
                  path("tree"));
    for (const char* disc : {"cpm.iso", "cpm.zip"}) {
        SCOPED_TRACE(disc);
        fs::remove_all(path("out"));
        write("CPM.TAG", tagFile(disc, {"path: \\A", "ADV.ARC  adventure", "path: \\B", "zap.com  zapper"}));
        const PipedRun run = copy(disc);
        EXPECT_EQ(run.out, "2 copied to out\n");
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(filesIn(path("out")),
                  (std::map<std::string, std::string>{{"ADV.ARC", "upper"}, {"zap.com", "lower"}}));
    }
}

// An earlier run, the folder read-only then, left tags in the user's place,
// and this one tags beside the list: --tags shows both, and --copy copies
// what the lines of both name, each file's lines under its own headings.
TEST_F(CopyCommand, TagsInTwoPlacesAreCopiedFromBoth) {
    write("area/FILES.LST", "A.ZIP  one\r\nB.ZIP  two\r\nC.ZIP  three\r\n");
    write("tree/GAMES/FILES.BBS", "ADV.ARC  adventure\r\n");
    write("tree/UTILS/FILES.BBS", "ZAP.COM  zapper\r\n");
    for (const char* name : {"area/A.ZIP", "area/B.ZIP", "area/C.ZIP", "tree/GAMES/ADV.ARC", "tree/UTILS/ZAP.COM"}) {
        write(name, name);
    }
    const std::string dataHome = path("data");
    const std::map<std::string, std::string> environment{{"HOME", path("home")}, {"XDG_DATA_HOME", dataHome}};
    const struct {
        const char* list;
        std::string beside;
        std::string placed;
        std::vector<std::string> besideLines;
        std::vector<std::string> placedLines;
        std::vector<std::string> copied;
    } cases[] = {
        {"area/files.lst",
         "area/FILES.TAG",
         "/area/FILES.TAG",
         {"A.ZIP  one", "B.ZIP  two"},
         {"B.ZIP  two", "C.ZIP  three"},
         {"A.ZIP", "B.ZIP", "C.ZIP"}},
        // A disc's: each tag file's lines under its own headings.
        {"tree",
         "TREE.TAG",
         "/TREE.TAG",
         {"path: \\UTILS", "ZAP.COM  zapper"},
         {"path: \\GAMES", "ADV.ARC  adventure"},
         {"ADV.ARC", "ZAP.COM"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        fs::remove_all(path("out"));
        const std::string placed = dataHome + "/kelpin/tags" + fs::canonical(dir.path()).string() + c.placed;
        write(c.beside, tagFile(c.list, c.besideLines));
        test::writeTreeFile(placed, tagFile(c.list, c.placedLines));
        fs::permissions(dataHome, fs::perms::owner_all);

        const PipedRun tags = runPiped({KELPIN_BINARY, {"--tags", c.list}, dir.path(), environment});
        ASSERT_EQ(tags.status, 0) << tags.err;
        EXPECT_NE(tags.out.find(c.placedLines.back()), std::string::npos) << tags.out;
        EXPECT_NE(tags.out.find(c.besideLines.back()), std::string::npos) << tags.out;

        const PipedRun run = copy(c.list, environment);
        EXPECT_EQ(run.out, std::to_string(c.copied.size()) + " copied to out\n");
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(namesIn(path("out")), c.copied);
    }
}

TEST_F(CopyCommand, WhatStopsTheWholeCopySaysWhyAndCopiesNothing) {
    write("area/FILES.LST", "A.ZIP  one\r\n");
    write("area/A.ZIP", "a");
    write("file", "not a folder");
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        bool tagged;
        std::string err;
    } cases[] = {
        {"no tag file",
         {"--copy", "out", "area/files.lst"},
         false,
         "kelpin: AREA/FILES.TAG: No such file or directory\n"},
        {"no list", {"--copy", "out", "area/gone.lst"}, true, "kelpin: AREA/GONE.LST: No such file or directory\n"},
        {"the folder is a file", {"--copy", "file", "area/files.lst"}, true, "kelpin: file: Not a directory\n"},
        {"its parent is missing",
         {"--copy", "a/b", "area/files.lst"},
         true,
         "kelpin: a/b: No such file or directory\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(path("area/FILES.TAG"));
        fs::remove(path("area/GONE.TAG"));
        if (c.tagged) {
            write("area/FILES.TAG", tagFile("AREA/FILES.LST", {"A.ZIP  one"}));
            write("area/GONE.TAG", tagFile("AREA/GONE.LST", {"A.ZIP  one"}));
        }
        const PipedRun run = runPiped({KELPIN_BINARY, c.arguments, dir.path()});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, c.err);
        EXPECT_FALSE(fs::exists(path("out")));
    }
}

// The program with the fault shim preloaded (file_fault_shim.cpp), asking it
// for a fault; a sanitized program wants its runtime first, the shim needs none.
std::map<std::string, std::string> withShim(const std::string& fault, const std::string& value) {
    return {{"LD_PRELOAD", KELPIN_FILE_FAULT_SHIM}, {"ASAN_OPTIONS", "verify_asan_link_order=0"}, {fault, value}};
}

TEST_F(CopyCommand, ACopyThatCannotBeForcedToDiskIsAbsent) {
    write("area/FILES.LST", "");
    write("area/A.ZIP", "a");
    write("area/FILES.TAG", tagFile("AREA/FILES.LST", {"A.ZIP  one"}));
    const PipedRun run = copy("area/files.lst", withShim("KELPIN_SHIM_FSYNC_FAILS", "1"));
    EXPECT_EQ(run.out, "0 copied to out, 1 failed: A.ZIP: Input/output error\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(filesIn(path("out")), (std::map<std::string, std::string>{}));
}

const std::map<std::string, std::string> slowCopies = withShim("KELPIN_SHIM_SLOW_COPIES", "300");

TEST_F(CopyCommand, ASignalEndsTheCopyAndLeavesNoPartOfAFile) {
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        fs::remove_all(path("out"));
        writeSlowCopies();
        PipedLaunch launch(KELPIN_BINARY, {"--copy", "out", "area/files.lst"}, dir.path(), slowCopies);
        launch.whileRunning = [&](pid_t pid) {
            // Once a copy is being made.
            for (int wait = 0; wait < 1000 && namesIn(path("out")).empty(); ++wait) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            ::kill(pid, signal);
        };
        const PipedRun run = runPiped(launch);
        EXPECT_EQ(run.status, 128 + signal);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "");
        // The copies were still to be forced to disk: none is there, and
        // neither is a temporary file.
        EXPECT_EQ(namesIn(path("out")), std::vector<std::string>{});
    }
}

// On a terminal a copy that lasts shows a bar on standard error, wiped before
// the summary; into a pipe, never.
TEST_F(CopyCommand, ALastingCopyShowsAProgressBarOnATerminalOnly) {
    writeSlowCopies();
    Launch launch;
    launch.arguments = {"--copy", "out", "area/files.lst"};
    launch.environment = slowCopies;
    PtySession session(KELPIN_BINARY, dir.path(), launch);
    const std::optional<ExitStatus> end = session.waitForExit(std::chrono::seconds(60));
    ASSERT_TRUE(end && end->exited) << session.screenText();
    EXPECT_EQ(end->code, 0);
    EXPECT_NE(session.rawOutput().find("kelpin: copying [#"), std::string::npos) << session.rawOutput();
    EXPECT_NE(session.rawOutput().find("/2 files, "), std::string::npos) << session.rawOutput();
    EXPECT_EQ(session.rowText(1).find("2 copied to out"), 0u) << session.screenText();
    EXPECT_EQ(session.findText("kelpin: copying"), std::nullopt) << session.screenText();

    fs::remove_all(path("out"));
    const PipedRun piped = copy("area/files.lst", slowCopies);
    EXPECT_EQ(piped.out, "2 copied to out\n");
    EXPECT_EQ(piped.err, "");
}

}  // namespace
}  // namespace kelpin::e2e
