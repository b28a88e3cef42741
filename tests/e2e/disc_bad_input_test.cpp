// Discs that cannot be read as one: each shows the not-found screen, and
// after the closing screen one line on standard error says what was wrong;
// nothing is written (no tag file anywhere).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/disc_tools.h"
#include "support/file_bytes.h"
#include "support/temporary_directory.h"
#include "tag_file_runs.h"

namespace kelpin::e2e {
namespace {

// Builds discs that the program must refuse, runs the program on each, and checks how it says so.
// Each row of the table pairs a maker, which fills a temporary folder and returns the name to
// type, with the text expected on standard error. The one parameterised test calls the maker
// first, launches the program on that name, waits for the not-found screen and quits. It then
// reads the output after the closing screen, and looks for tag files once the run is gone.
struct BadDisc {
    std::string label;
    // Makes the disc in the folder given; the name to type.
    std::function<std::string(const std::string&)> make;
    // A fragment, not the whole line: it is looked for anywhere after the "kelpin: " prefix.
    std::string said;  // what the line on standard error holds
    // Runs the program as user 65534 through setpriv. Root passes over permission bits, so a
    // folder closed by its mode would still open for it.
    bool asNobody = false;
};

// size bytes of zeros in path: a list that packs to next to nothing.
void writeZeros(const std::string& path, std::size_t size) {
    std::ofstream out(path, std::ios::binary);
    const std::string block(1 << 20, '\0');
    // Whole blocks of 1 MiB are written, so a size that is no multiple of 1 MiB is rounded up; 100
    // << 20 gives exactly 100 blocks.
    for (std::size_t written = 0; written < size; written += block.size()) out << block;
}

// The image is made in upper case and the name returned in lower case, so the program has to match
// the two itself.
std::string isoOf(const std::string& dir, const std::string& tree) {
    test::makeIsoImage(dir + "/" + tree, dir + "/CPM.ISO");
    return "cpm.iso";
}

// A ZIP whose one list says it holds `size` bytes, in its local header and
// in the central directory.
std::string zipClaiming(const std::string& dir, std::uint32_t size) {
    test::writeTreeFile(dir + "/A/FILES.BBS", "ZAP.COM  zapper\r\n");
    test::runTool({"zip", "-q", "-r", "AREAS.ZIP", "A"}, dir);
    std::string bytes = test::readBytes(dir + "/AREAS.ZIP");
    // Overwrites four bytes at a fixed distance from every match of the signature, so the entry
    // zip adds for the folder A is changed too. The uncompressed size lies 22 bytes into a local
    // header and 24 into a central directory record.
    auto patch = [&](const std::string& signature, std::size_t offset) {
        for (std::size_t at = bytes.find(signature); at != std::string::npos; at = bytes.find(signature, at + 1)) {
            // Lowest byte first, as ZIP stores numbers: 0x50000000 becomes 00 00 00 50, which
            // claims 1,342,177,280 bytes against the 1,073,741,824 of 1 GiB.
            for (int i = 0; i < 4; ++i) bytes[at + offset + i] = static_cast<char>(size >> (8 * i));
        }
    };
    patch(std::string("PK\x03\x04", 4), 22);
    patch(std::string("PK\x01\x02", 4), 24);
    test::writeBytes(dir + "/AREAS.ZIP", bytes);
    return "areas.zip";
}

// The makers run only when the test body calls them, so building this table touches no disk.
const std::vector<BadDisc> badDiscs = {
    {"TruncatedImage",
     [](const std::string& dir) {
         test::writeTreeFile(dir + "/tree/A/FILES.BBS", std::string(200'000, 'x') + "\r\n");
         isoOf(dir, "tree");
         // The subtraction is unsigned: an image smaller than 400,000 bytes would wrap round to a
         // huge size instead of being cut.
         std::filesystem::resize_file(dir + "/CPM.ISO", std::filesystem::file_size(dir + "/CPM.ISO") - 400'000);
         return std::string("cpm.iso");
     },
     "cut short"},
    {"DamagedArchive",
     [](const std::string& dir) {
         std::string words;
         // The numbers differ from line to line so that the list does not pack down to almost
         // nothing; the archive must be longer than the 400 bytes reached below.
         for (int i = 0; i < 2000; ++i)
             words += "FILE" + std::to_string(i * 7919) + ".ARC  words " + std::to_string(i) + "\r\n";
         test::writeTreeFile(dir + "/A/FILES.BBS", words);
         test::runTool({"zip", "-q", "-r", "AREAS.ZIP", "A"}, dir);
         std::string bytes = test::readBytes(dir + "/AREAS.ZIP");
         // XOR with a value other than zero changes each of these 300 bytes, whatever it held. The
         // central directory at the end of the archive stays whole.
         for (std::size_t i = 100; i < 400; ++i) bytes[i] = static_cast<char>(bytes[i] ^ 0x5a);
         test::writeBytes(dir + "/AREAS.ZIP", bytes);
         return std::string("areas.zip");
     },
     "damaged"},
    {"EncryptedMember",
     [](const std::string& dir) {
         test::writeTreeFile(dir + "/A/FILES.BBS", "ZAP.COM  zapper\r\n");
         test::runTool({"zip", "-q", "-r", "-P", "secret", "AREAS.ZIP", "A"}, dir);
         return std::string("areas.zip");
     },
     "is encrypted"},
    {"MemberPastAThousandTimesItsPackedSize",
     [](const std::string& dir) {
         // 104,857,600 bytes of zeros: past the ratio if they pack to less than 104,857 bytes, yet
         // well below 1 GiB, so that other limit is not what stops the disc.
         writeZeros(dir + "/FILES.LST", 100 << 20);
         test::runTool({"bzip2", "FILES.LST"}, dir);
         return std::string("files.lst.bz2");
     },
     "1,000 times its packed size"},
    {"MemberPastAThousandTimesItsPackedSizeInAnArchive",
     [](const std::string& dir) {
         std::filesystem::create_directory(dir + "/A");
         writeZeros(dir + "/A/FILES.BBS", 100 << 20);
         // Deflate cannot pack much beyond 1,000 to 1, too near the limit for this case; bzip2
         // goes far past it on zeros.
         test::runTool({"zip", "-q", "-r", "-Z", "bzip2", "AREAS.ZIP", "A"}, dir);
         return std::string("areas.zip");
     },
     "1,000 times its packed size"},
    {"MemberPast1GiB", [](const std::string& dir) { return zipClaiming(dir, 0x50000000u); }, "past 1 GiB"},
    {"ImageWithoutAList",
     [](const std::string& dir) {
         test::writeTreeFile(dir + "/tree/A/README.TXT", "no list here\r\n");
         return isoOf(dir, "tree");
     },
     "holds no file list"},
    {"FolderWithoutAList",
     [](const std::string& dir) {
         test::writeTreeFile(dir + "/CPM/A/README.TXT", "no list here\r\n");
         return std::string("cpm");
     },
     "holds no file list"},
    {"LoopOfSymbolicLinks",
     [](const std::string& dir) {
         test::writeTreeFile(dir + "/CPM/A/FILES.BBS", "ZAP.COM  zapper\r\n");
         // The target is taken from the link's own folder, CPM/A, so BACK leads to the folder
         // above CPM, and from there down to BACK again.
         std::filesystem::create_directory_symlink("../..", dir + "/CPM/A/BACK");
         return std::string("cpm");
     },
     "a loop of symbolic links"},
    // Ten links a folder, five deep, to one folder each level: 111,111
    // folders to walk, with no loop among them and hardly anything on disk.
    {"HundredThousandFolders",
     [](const std::string& dir) {
         test::writeTreeFile(dir + "/CPM/FILES.BBS", "ZAP.COM  zapper\r\n");
         for (int level = 1; level <= 5; ++level) {
             std::filesystem::create_directories(dir + "/levels/" + std::to_string(level));
         }
         // Level 0 is CPM itself, and each folder's ten links all lead to the next level's one
         // folder. Counted by path that is 1 + 10 + 100 + 1,000 + 10,000 + 100,000 = 111,111, from
         // only 50 links.
         for (int level = 0; level < 5; ++level) {
             const std::string folder = level == 0 ? dir + "/CPM" : dir + "/levels/" + std::to_string(level);
             for (int link = 0; link < 10; ++link) {
                 std::filesystem::create_directory_symlink(dir + "/levels/" + std::to_string(level + 1),
                                                           folder + "/L" + std::to_string(link));
             }
         }
         return std::string("cpm");
     },
     "100,000 folders"},
    // Empty files: hardly anything on disk, and entries the walk would keep.
    {"FolderOfHundredThousandEntries",
     [](const std::string& dir) {
         test::writeTreeFile(dir + "/CPM/FILES.BBS", "ZAP.COM  zapper\r\n");
         const std::string many = dir + "/CPM/MANY/";
         std::filesystem::create_directory(many);
         for (int i = 0; i < 100'000; ++i) {
             const std::string name = many + "F" + std::to_string(i) + ".COM";
             // O_EXCL makes a name that already exists an error, so the count is exact. Each
             // descriptor is closed at once, or the loop would run out of them.
             const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
             if (fd < 0) throw std::runtime_error("cannot make " + name);
             ::close(fd);
         }
         return std::string("cpm");
     },
     "holds 100,000 entries or more"},
    {"FolderThatCannotBeRead",
     [](const std::string& dir) {
         test::writeTreeFile(dir + "/CPM/FILES.BBS", "ZAP.COM  zapper\r\n");
         test::writeTreeFile(dir + "/CPM/SECRET/FILES.BBS", "ZIP.COM  zipper\r\n");
         std::filesystem::permissions(dir + "/CPM/SECRET", std::filesystem::perms::none);
         return std::string("cpm");
     },
     "Permission denied", true},
};

// GoogleTest finds this by argument-dependent lookup and prints the label for a parameter, so it
// must stay in the namespace of BadDisc.
void PrintTo(const BadDisc& bad, std::ostream* out) { *out << bad.label; }

class DiscBadInput : public testing::TestWithParam<BadDisc> {};

// Directory links are not followed by default, so the looping and the many-folder discs end
// quickly here. The match is case-sensitive and needs a character before ".TAG".
bool anyTagFile(const std::string& dir) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(
             dir, std::filesystem::directory_options::skip_permission_denied)) {
        const std::string name = entry.path().filename().string();
        if (name.size() > 4 && name.substr(name.size() - 4) == ".TAG") return true;
    }
    return false;
}

TEST_P(DiscBadInput, ShowsNotFoundThenSaysWhatWasWrongAndWritesNothing) {
    test::TemporaryDirectory dir;
    const BadDisc& bad = GetParam();
    const std::string name = bad.make(dir.path());
    Launch launch;
    std::string binary = KELPIN_BINARY;
    if (bad.asNobody) {
        if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the program as another user";
        if (::access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "no setpriv";
        // Lets the other user list and enter the folder but not write in it.
        ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
        binary = "/usr/bin/setpriv";
        // setpriv's own options end at "--"; the program follows, and the disc name pushed on
        // below becomes the program's argument.
        launch.arguments = {"--reuid=65534", "--regid=65534", "--clear-groups", "--", KELPIN_BINARY};
        launch.environment = {{"HOME", dir.path()}};
    }
    launch.arguments.push_back(name);
    {
        TagRun run(dir.path(), launch, binary);
        // A disc of 100,000 folders takes its time to be walked on a busy machine.
        ASSERT_TRUE(run.session().waitForText(prompt::notFoundChoice, std::chrono::seconds(60)))
            << run.session().screenText();
        ASSERT_NO_FATAL_FAILURE(run.quitFromNotFound());
        const std::string& output = run.session().rawOutput();
        // Starts at the last closing screen, so that earlier output cannot satisfy the checks.
        // Were there none, substr would throw and the test would fail.
        const std::string tail = output.substr(output.rfind(prompt::closing));
        const std::size_t line = tail.find("kelpin: ");
        ASSERT_NE(line, std::string::npos) << tail;
        EXPECT_NE(tail.find(bad.said, line), std::string::npos) << tail.substr(line);
        EXPECT_EQ(tail.find("kelpin: ", line + 1), std::string::npos) << "more than one line: " << tail.substr(line);
    }
    EXPECT_FALSE(anyTagFile(dir.path()));
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add);
    // Gives the owner back the access the maker took away, so that the folder can be emptied
    // afterwards; this has to wait until the run is over.
    if (bad.asNobody) std::filesystem::permissions(dir.path() + "/CPM/SECRET", std::filesystem::perms::owner_all);
}

// Labels become part of the test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Discs, DiscBadInput, testing::ValuesIn(badDiscs),
                         [](const testing::TestParamInfo<BadDisc>& info) { return info.param.label; });

}  // namespace
}  // namespace kelpin::e2e
