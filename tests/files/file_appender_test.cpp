// The appender as several writers of one file see it: a line that fails
// part-way is cut back by exactly what that write added, never by what
// another handle appended since this one was opened; a file found empty gets
// its header in the same write as the line; and a lock held elsewhere is
// waited for: on the console for as long as it is held, otherwise not for
// ever.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <ostream>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

#include "console/console.h"
#include "console/scripted_terminal.h"
#include "files/file_error.h"
#include "files/file_lock.h"
#include "files/text_file.h"
#include "support/child_run.h"
#include "support/file_bytes.h"
#include "support/temporary_directory.h"

namespace kelpin {
namespace {

using test::readBytes;

const std::string header = "<<<  HEADER  >>>";
const std::string headerBytes = header + "\r\n";

struct CutBackCase {
    const char* name;
    // What happens to the file after this handle opened it and before the
    // failing line.
    void (*meanwhile)();
    // Room under the file size limit for the failing write.
    rlim_t room;
    std::string fileAfter;
};

void PrintTo(const CutBackCase& c, std::ostream* out) { *out << c.name; }

void anotherHandleAppends() {
    TextFile other = openForAppending("LIST.TAG", header);
    other.writeLine("OTHER.ZIP  appended by another run");
    other.close();
}

void emptied() { std::filesystem::resize_file("LIST.TAG", 0); }

const CutBackCase cutBackCases[] = {
    {"PartWayAfterAnotherWritersLine", anotherHandleAppends, 10,
     headerBytes + "OTHER.ZIP  appended by another run\r\n"},
    {"AtOnceAfterAnotherWritersLine", anotherHandleAppends, 0, headerBytes + "OTHER.ZIP  appended by another run\r\n"},
    // The header goes with the line, and is cut off with it.
    {"HeaderFitsButNotTheLine", emptied, headerBytes.size() + 10, ""},
};

class AppenderCutBack : public ::testing::TestWithParam<CutBackCase> {
protected:
    test::TemporaryDirectory dir{test::asCurrentDirectory};
};

TEST_P(AppenderCutBack, TakesOffOnlyWhatTheFailedWriteAdded) {
    const CutBackCase& c = GetParam();
    const test::ChildOutcome outcome = test::runInChild([&] {
        // As a user's shell leaves it: the appender itself keeps it away.
        std::signal(SIGXFSZ, SIG_DFL);
        TextFile file = openForAppending("LIST.TAG", header);
        c.meanwhile();
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = static_cast<rlim_t>(readBytes("LIST.TAG").size()) + c.room;
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return std::string("setrlimit failed");
        std::string outcome = "written";
        try {
            file.writeLine(std::string(100, 'h'));
        } catch (const FileError&) {
            outcome = "FileError";
        }
        return outcome + "\n" + readBytes("LIST.TAG");
    });
    ASSERT_TRUE(outcome.finished) << outcome.ending;
    EXPECT_EQ(outcome.output, "FileError\n" + c.fileAfter);
}

INSTANTIATE_TEST_SUITE_P(Cases, AppenderCutBack, ::testing::ValuesIn(cutBackCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A tag file whose lock `holder` holds while `waiter` asks for it: two open
// file descriptions, whose flock locks exclude each other even within one
// process.
class LockHeldElsewhere : public ::testing::Test {
protected:
    void SetUp() override {
        test::writeBytes("LIST.TAG", headerBytes);
        holder = ::open("LIST.TAG", O_RDONLY | O_CLOEXEC);
        waiter = ::open("LIST.TAG", O_RDONLY | O_CLOEXEC);
        ASSERT_GE(holder, 0);
        ASSERT_GE(waiter, 0);
        ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    }
    void TearDown() override {
        ::close(holder);
        ::close(waiter);
    }

    test::TemporaryDirectory dir{test::asCurrentDirectory};
    int holder = -1;
    int waiter = -1;
};

TEST_F(LockHeldElsewhere, GivesUpAfterItsPatience) {
    EXPECT_THROW(FileLock(waiter, "LIST.TAG", std::chrono::milliseconds(50)), FileError);
    ::flock(holder, LOCK_UN);
    EXPECT_NO_THROW(FileLock(waiter, "LIST.TAG", std::chrono::milliseconds(50)));
}

// The lock the program holds keeps every other open of the file out, one
// that asks for a shared lock (as a reader would) too.
TEST_F(LockHeldElsewhere, HeldByTheProgramKeepsOutEveryOtherOpenOfTheFile) {
    ::flock(holder, LOCK_UN);
    const FileLock held(holder, "LIST.TAG");
    EXPECT_THROW(FileLock(waiter, "LIST.TAG", std::chrono::milliseconds(50)), FileError);
    EXPECT_NE(::flock(waiter, LOCK_SH | LOCK_NB), 0);
    EXPECT_EQ(errno, EWOULDBLOCK);
}

struct NoticeCase {
    const char* name;
    std::string fileName;
    std::string shown;
};

class LockNotice : public ::testing::TestWithParam<NoticeCase> {};

// The notice fits its row: a name too long for it gives up its start, so
// that the file's own name still shows.
TEST_P(LockNotice, NamesTheFileWithinItsRow) {
    const std::string notice = lockWaitNotice(GetParam().fileName);
    EXPECT_EQ(notice, std::string(lockWaitOpening) + GetParam().shown + std::string(lockWaitClosing));
    EXPECT_LE(notice.size(), static_cast<std::size_t>(screenColumns));
}

INSTANTIATE_TEST_SUITE_P(Names, LockNotice,
                         ::testing::Values(NoticeCase{"Short", "FILES.TAG", "FILES.TAG"},
                                           NoticeCase{"AsLongAsTheRoom", "/srv/bbs/lists/upl/FILES.TAG",
                                                      "/srv/bbs/lists/upl/FILES.TAG"},
                                           NoticeCase{"LongPath", "/home/sysop/bbs/lists/uploads/FILES.TAG",
                                                      "...s/lists/uploads/FILES.TAG"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A terminal whose clock lets another program's lock go at a given time.
class LockReleasingTerminal : public ScriptedTerminal {
public:
    LockReleasingTerminal(int holder, Millis releaseAt) : holder_(holder), releaseAt_(releaseAt) {}
    std::optional<Key> readKey(std::optional<Millis> deadline) override {
        if (monotonicMillis() >= releaseAt_) ::flock(holder_, LOCK_UN);
        return ScriptedTerminal::readKey(deadline);
    }

private:
    int holder_;
    Millis releaseAt_;
};

// The user sees the wait and may end it, so no patience cuts it short.
TEST_F(LockHeldElsewhere, OnTheConsoleWaitsPastItsPatienceForAsLongAsTheLockIsHeld) {
    LockReleasingTerminal terminal(holder, 10 * 60'000);
    Console console(terminal);
    {
        const LockWaitsShownOn waitsShown(console);
        EXPECT_NO_THROW(FileLock(waiter, "LIST.TAG", std::chrono::milliseconds(50)));
    }
    EXPECT_GE(terminal.monotonicMillis(), 10 * 60'000);
    ASSERT_EQ(terminal.frames().size(), 2u) << "the notice, then the screen as before";
    EXPECT_EQ(terminal.frames()[0].screen.rowText(Console::noticeRow).substr(0, lockWaitNotice("LIST.TAG").size()),
              lockWaitNotice("LIST.TAG"));
}

}  // namespace
}  // namespace kelpin
