/*
 * Checks the text file handle for appending and reading: the bytes and lengths that writing
 * leaves, what happens when a write fails part way, which operations a handle refuses, and which
 * targets cannot be opened. Most tests work in a temporary current directory and compare the bytes
 * on disk after closing. Names are mostly given in capitals while the files are made in lower
 * case, so opening also goes through the lookup that ignores case. The open failures run in a
 * child process, which allows a change of user and a time limit.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/file_error.h"
#include "files/text_file.h"
#include "support/case_name.h"
#include "support/child_run.h"
#include "support/file_bytes.h"
#include "support/temporary_directory.h"

namespace kelpin {
namespace {

using test::PrintTo;
using test::readBytes;
using test::writeBytes;

TEST(WriteLine, AppendsTheTextAndCrLfAndCountsTheLength) {
    test::TemporaryDirectory dir{test::asCurrentDirectory};
    TextFile file = openForAppending("NEW.TAG");
    EXPECT_EQ(file.length(), 0);
    file.writeLine("abc");
    EXPECT_EQ(file.length(), 5);
    file.writeLine("");
    EXPECT_EQ(file.length(), 7);
    // The 0x1A and the lone CR count as ordinary text: 5 bytes plus CR LF take the length from 7
    // to 14.
    file.writeLine("x y\x1A\r");
    EXPECT_EQ(file.length(), 14);
    file.close();
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(readBytes("NEW.TAG"), "abc\r\n\r\nx y\x1A\r\r\n");
}

TEST(WriteLine, AppendsAfterWhatTheFileHeld) {
    test::TemporaryDirectory dir{test::asCurrentDirectory};
    writeBytes("old.tag", "old\r\n");
    TextFile file = openForAppending("OLD.TAG");
    EXPECT_EQ(file.length(), 5);
    file.writeLine("new");
    file.close();
    EXPECT_EQ(readBytes("old.tag"), "old\r\nnew\r\n");
    // The existing old.tag was extended, and no second file was made under the name as typed.
    EXPECT_FALSE(std::filesystem::exists("OLD.TAG"));
}

TEST(WriteLine, ANewFileGetsTheModeTheUmaskAllows) {
    test::TemporaryDirectory dir{test::asCurrentDirectory};
    // The umask belongs to the whole process, so it is put back right after the open that creates
    // the file. With 027 in force, 0666 loses group write and all access for others, which gives
    // 0640.
    const mode_t previous = ::umask(027);
    TextFile file = openForAppending("NEW.TAG");
    ::umask(previous);
    file.close();
    struct stat status {};
    ASSERT_EQ(::stat("NEW.TAG", &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0640u);
}

// Holds the process's file size limit at limit bytes, with SIGXFSZ at its
// default as a user's shell leaves it: the appender must keep it from ending
// the process, so that a write beyond the limit fails with EFBIG.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t limit) {
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_DFL);
        rlimit lowered = previous_;
        // Only the soft limit is lowered. A process without privileges could not raise a lowered
        // hard limit again, and the destructor has to restore the old value.
        lowered.rlim_cur = limit;
        ok_ = ::setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        // This also undoes whatever the appender did to the signal's action while the limit was
        // held.
        std::signal(SIGXFSZ, previousHandler_);
    }
    // A constructor cannot use ASSERT_TRUE, so the test asks here whether the limit took hold
    // before relying on it.
    bool ok() const { return ok_; }

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
    bool ok_ = false;
};

TEST(WriteLine, ALineThatFailsPartWayLeavesNoneOfItBehind) {
    test::TemporaryDirectory dir{test::asCurrentDirectory};
    writeBytes("list.tag", "first\r\n");
    // Declared outside the block so that the same handle outlives the limit and can write again
    // once it is lifted.
    TextFile file;
    {
        // Room for 10 more bytes: the next line is cut short by the disk.
        FileSizeLimit limit(17);
        ASSERT_TRUE(limit.ok());
        file = openForAppending("LIST.TAG");
        // The line needs 102 bytes where 10 fit. The file must be back at its 7 bytes before the
        // next write, or "second" would follow a fragment of this line.
        EXPECT_THROW(file.writeLine(std::string(100, 'h')), FileError);
        EXPECT_EQ(readBytes("list.tag"), "first\r\n");
    }
    file.writeLine("second");
    file.close();
    EXPECT_EQ(readBytes("list.tag"), "first\r\nsecond\r\n");
}

TEST(TextFile, AHandleThatIsNotOpenRefusesEveryOperation) {
    test::TemporaryDirectory dir{test::asCurrentDirectory};
    TextFile closed = openForAppending("NEW.TAG");
    closed.close();
    TextFile never;
    // One handle was opened and then closed, the other never opened; both must behave alike.
    for (TextFile* file : {&closed, &never}) {
        EXPECT_FALSE(file->isOpen());
        EXPECT_THROW(file->readLine(), FileError);
        EXPECT_THROW(file->atEnd(), FileError);
        EXPECT_THROW(file->position(), FileError);
        EXPECT_THROW(file->length(), FileError);
        EXPECT_THROW(file->rewind(), FileError);
        EXPECT_THROW(file->writeLine("x"), FileError);
        EXPECT_THROW(file->close(), FileError);
        // Unlike close(), this must accept a handle that is not open, so cleanup code can call it
        // without checking first.
        file->closeQuietly();
    }
}

TEST(TextFile, EachHandleDoesOnlyWhatItWasOpenedFor) {
    test::TemporaryDirectory dir{test::asCurrentDirectory};
    writeBytes("list.txt", "a\r\n");
    TextFile reader = openForReading("LIST.TXT");
    EXPECT_THROW(reader.writeLine("b"), FileError);
    TextFile appender = openForAppending("LIST.TXT");
    EXPECT_THROW(appender.readLine(), FileError);
    EXPECT_THROW(appender.atEnd(), FileError);
    EXPECT_THROW(appender.rewind(), FileError);
    appender.closeQuietly();
    EXPECT_FALSE(appender.isOpen());
    EXPECT_EQ(readBytes("list.txt"), "a\r\n");
}

TEST(TextFile, MovingHandsTheOpenFileOver) {
    test::TemporaryDirectory dir{test::asCurrentDirectory};
    writeBytes("list.txt", "a\r\nb\r\n");
    TextFile first = openForReading("LIST.TXT");
    // Reading one line first shows that the move carries the reading position along: the new
    // handle goes on with "b", not "a".
    first.readLine();
    TextFile second = std::move(first);
    EXPECT_FALSE(first.isOpen());
    EXPECT_EQ(second.readLine().text, "b");
}

struct OpenFailure {
    const char* name;
    bool forAppending;
    const char* fileName;
    bool needsPermissionChecks;  // root reads and writes regardless of mode, so these run as nobody
};

class OpenFails : public ::testing::TestWithParam<OpenFailure> {
protected:
    void SetUp() override {
        std::filesystem::create_directory("dir");
        // Opening a FIFO can block until the other end is opened, so a regular file has to be told
        // apart without waiting.
        ASSERT_EQ(::mkfifo("fifo", 0666), 0);
        writeBytes("locked", "a\r\n");
        std::filesystem::permissions("locked", std::filesystem::perms::none);
        writeBytes("readonly", "a\r\n");
        std::filesystem::permissions("readonly", std::filesystem::perms::owner_read);
        writeBytes("target", "a\r\n");
        std::filesystem::create_symlink("target", "symlink");
        // The link's target does not exist, so an append that followed the link would create the
        // file "missing".
        std::filesystem::create_symlink("missing", "dangling");
        // This gives "target" a second name, so appending through "hardlink" would change the file
        // under both.
        std::filesystem::create_hard_link("target", "hardlink");
        // Open to the user nobody, for the cases about permissions.
        std::filesystem::permissions(dir_.path(), std::filesystem::perms::all);
    }
    test::TemporaryDirectory dir_{test::asCurrentDirectory};
};

TEST_P(OpenFails, WithAFileError) {
    const OpenFailure& c = GetParam();
    // The child reports its result as text, since an open that hangs or ends the process must not
    // take the test run with it. The check on finished comes first, which tells such an ending
    // apart from an open that wrongly succeeded.
    const test::ChildOutcome outcome = test::runInChild(
        [&]() -> std::string {
            try {
                if (c.forAppending) {
                    openForAppending(c.fileName);
                } else {
                    openForReading(c.fileName);
                }
            } catch (const FileError&) {
                return "FileError";
            }
            return "opened";
        },
        c.needsPermissionChecks ? test::RunAs::NotRoot : test::RunAs::ThisUser, 20);
    ASSERT_TRUE(outcome.finished) << outcome.ending;
    EXPECT_EQ(outcome.output, "FileError");
}

// The capitals must find the lower-case entries made in SetUp. Were DIR or READONLY not matched
// when appending, a new file would be made and the case would report "opened".
INSTANTIATE_TEST_SUITE_P(Targets, OpenFails,
                         ::testing::Values(OpenFailure{"ReadMissing", false, "MISSING.TXT", false},
                                           OpenFailure{"ReadDirectory", false, "DIR", false},
                                           OpenFailure{"ReadFifo", false, "FIFO", false},
                                           OpenFailure{"ReadInMissingDirectory", false, "NODIR/A.TXT", false},
                                           OpenFailure{"ReadPrinter", false, "LPT1", false},
                                           OpenFailure{"ReadUnreadable", false, "LOCKED", true},
                                           OpenFailure{"AppendDirectory", true, "DIR", false},
                                           OpenFailure{"AppendFifo", true, "FIFO", false},
                                           OpenFailure{"AppendInMissingDirectory", true, "NODIR/A.TAG", false},
                                           OpenFailure{"AppendReadOnly", true, "READONLY", true},
                                           OpenFailure{"AppendSymbolicLink", true, "SYMLINK", false},
                                           OpenFailure{"AppendDanglingSymbolicLink", true, "DANGLING", false},
                                           OpenFailure{"AppendHardLink", true, "HARDLINK", false}),
                         test::caseName);

}  // namespace
}  // namespace kelpin
