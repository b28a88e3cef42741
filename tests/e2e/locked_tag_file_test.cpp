// A tag file that another program holds under flock: the program says on
// the screen that it waits and why, drops the keys typed meanwhile, goes on
// once the lock is free, and Ctrl-C still ends it at once.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>

#include "journey.h"
#include "screen_prompts.h"
#include "support/tag_file_header.h"

namespace kelpin::e2e {
namespace {

using namespace std::chrono_literals;

const std::string notice = prompt::lockWait("FILES.TAG");
const std::string oldTags = test::tagFileHeader("FILES.LST") + "OLD.ZIP  kept\r\n";

// Another process that holds an exclusive flock on the file until release().
class LockHolder {
public:
    explicit LockHolder(const std::string& path) {
        int ready[2];
        if (::pipe(ready) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            const int fd = ::open(path.c_str(), O_RDWR | O_CREAT, 0644);
            if (fd < 0 || ::flock(fd, LOCK_EX) != 0) ::_exit(1);
            const char byte = 'L';
            if (::write(ready[1], &byte, 1) != 1) ::_exit(1);
            for (;;) ::pause();
        }
        ::close(ready[1]);
        char byte = 0;
        locked_ = pid_ > 0 && ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
    }
    ~LockHolder() { release(); }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    bool locked() const { return locked_; }
    void release() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    bool locked_ = false;
};

class LockedTagFile : public Journey {
protected:
    // Starts kelpin and names the list, whose tag file another process holds.
    void startWhileLocked(const std::string& typed) {
        dir.writeFile("files.lst", numberedList(45));
        dir.writeFile("FILES.TAG", oldTags);
        holder = std::make_unique<LockHolder>(dir.path() + "/FILES.TAG");
        ASSERT_TRUE(holder->locked());
        session = std::make_unique<PtySession>(KELPIN_BINARY, dir.path());
        ASSERT_TRUE(session->waitForText(prompt::listName)) << session->screenText();
        session->type(typed);
        ASSERT_TRUE(session->waitForText(notice)) << session->screenText();
        EXPECT_EQ(session->findText(notice), (Position{24, 1}));
    }
    // On the first page, tags line C while another process holds the tag
    // file, and waits for the notice.
    void tagCWhileLocked() {
        ASSERT_NO_FATAL_FAILURE(startWith(numberedList(45)));
        ASSERT_NO_FATAL_FAILURE(answer("A", prompt::page));
        holder = std::make_unique<LockHolder>(dir.path() + "/FILES.TAG");
        ASSERT_TRUE(holder->locked());
        session->type("c\r");
        ASSERT_TRUE(session->waitForText(notice)) << session->screenText();
    }
    std::unique_ptr<LockHolder> holder;
};

// F would leave the program from the main menu: typed with the name, and
// typed again while the notice shows, it is dropped both times.
TEST_F(LockedTagFile, AtStartUpTheScreenSaysSoAndKeysTypedMeanwhileAreDropped) {
    ASSERT_NO_FATAL_FAILURE(startWhileLocked("files.lst\rF\r"));
    session->type("F\r");
    // Still waiting, a moment later.
    EXPECT_FALSE(session->waitUntil([&] { return !session->findText(notice).has_value(); }, 500ms));
    holder->release();
    ASSERT_TRUE(session->waitForText(prompt::mainMenu)) << session->screenText();
    EXPECT_EQ(session->rowText(24), "");
    EXPECT_FALSE(session->waitForExit(300ms).has_value()) << session->screenText();
    EXPECT_EQ(dir.readFile("FILES.TAG"), oldTags);
    ASSERT_NO_FATAL_FAILURE(quitFromMenu());
}

TEST_F(LockedTagFile, CtrlCEndsTheWaitAtOnce) {
    ASSERT_NO_FATAL_FAILURE(startWhileLocked("files.lst\r"));
    session->type("\x03");
    const auto end = session->waitForExit(5s);
    ASSERT_TRUE(end.has_value()) << "still running:\n" << session->screenText();
    ASSERT_NO_FATAL_FAILURE(expectEndedBy(SIGINT));
    EXPECT_EQ(dir.readFile("FILES.TAG"), oldTags);
}

// A tag waits for the lock with the tagged line in view; X typed meanwhile
// would leave the page.
TEST_F(LockedTagFile, ATagWaitsWithTheNoticeThenIsWritten) {
    ASSERT_NO_FATAL_FAILURE(tagCWhileLocked());
    EXPECT_EQ(session->rowText(23), numberedLine(3));
    session->type("x\r");
    EXPECT_FALSE(session->waitUntil([&] { return !session->findText(notice).has_value(); }, 500ms));
    holder->release();
    ASSERT_TRUE(session->waitUntil([&] { return session->rowText(24).empty(); })) << session->screenText();
    EXPECT_EQ(session->rowText(23), numberedLine(3));
    ASSERT_TRUE(session->waitUntil([&] { return session->rowText(23).empty(); })) << session->screenText();
    ASSERT_NO_FATAL_FAILURE(tag("D", numberedLine(4)));
    EXPECT_EQ(tagLinesAfterHeader(), numberedLine(3) + "\r\n" + numberedLine(4) + "\r\n");
}

// However long the other program holds the lock, past half a minute too, the
// tag waits with the notice in view; once the lock is free the line is
// written, and the list is never said to be missing.
TEST_F(LockedTagFile, ALockHeldForLongerThanHalfAMinuteIsWaitedForWithTheNoticeThroughout) {
    ASSERT_NO_FATAL_FAILURE(tagCWhileLocked());
    EXPECT_FALSE(session->waitUntil(
        [&] {
            return session->findText(notice) != Position{24, 1};
        },
        31s))
        << session->screenText();
    holder->release();
    ASSERT_TRUE(session->waitUntil([&] { return session->rowText(24).empty(); })) << session->screenText();
    EXPECT_EQ(session->rowText(23), numberedLine(3));
    ASSERT_TRUE(session->waitUntil([&] { return session->rowText(23).empty(); })) << session->screenText();
    EXPECT_EQ(session->findText(prompt::notFound), std::nullopt) << session->screenText();
    EXPECT_EQ(tagLinesAfterHeader(), numberedLine(3) + "\r\n");
    ASSERT_NO_FATAL_FAILURE(answer("X", prompt::mainMenu));
    ASSERT_NO_FATAL_FAILURE(quitFromMenu());
}

}  // namespace
}  // namespace kelpin::e2e
