// A signal that ends the run while a huge line is being tagged: the real
// program stops the copy within a second, cuts back exactly what the tag
// added and ends by the signal. The list lies on a tmpfs, so that the copy
// is as fast as it gets and the program is caught in it only by stopping it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "journey.h"
#include "screen_prompts.h"

namespace kelpin::e2e {
namespace {

constexpr std::int64_t hugeLength = std::int64_t{400} << 20;

// Test directories made on the tmpfs of /dev/shm while it lives.
class OnTmpfs {
public:
    OnTmpfs() {
        if (const char* was = std::getenv("TMPDIR")) previous_ = was;
        ::setenv("TMPDIR", "/dev/shm", 1);
    }
    ~OnTmpfs() {
        if (previous_) {
            ::setenv("TMPDIR", previous_->c_str(), 1);
        } else {
            ::unsetenv("TMPDIR");
        }
    }

private:
    std::optional<std::string> previous_;
};

std::int64_t sizeOf(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? status.st_size : -1;
}

class HugeTagInterrupted : public Journey, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        if (::access("/dev/shm", W_OK) != 0) GTEST_SKIP() << "no /dev/shm";
    }
};

TEST_P(HugeTagInterrupted, StopsWithinASecondAndCutsBackWhatTheTagAdded) {
    const OnTmpfs onTmpfs;
    test::TemporaryDirectory shm;
    const std::string listPath = shm.path() + "/FILES.LST";
    {
        const int fd = ::open(listPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        const std::string chunk(1 << 20, 'h');
        ASSERT_EQ(::write(fd, "HUGE.ARJ  ", 10), 10);
        for (std::int64_t written = 10; written < hugeLength; written += static_cast<std::int64_t>(chunk.size())) {
            ASSERT_EQ(::write(fd, chunk.data(), chunk.size()), static_cast<ssize_t>(chunk.size()));
        }
        ASSERT_EQ(::write(fd, "\r\nSMALL.ZIP\r\n", 13), 13);
        ::close(fd);
    }
    session = std::make_unique<PtySession>(KELPIN_BINARY, shm.path(), Launch{});
    ASSERT_TRUE(session->waitForText(prompt::listName)) << session->screenText();
    session->type("files.lst\r");
    ASSERT_TRUE(session->waitForText(prompt::mainMenu)) << session->screenText();
    ASSERT_NO_FATAL_FAILURE(answer("A", prompt::page));
    const std::string tagPath = shm.path() + "/FILES.TAG";
    const std::int64_t before = sizeOf(tagPath);
    const std::string tagBefore = shm.readFile("FILES.TAG");

    // Caught in the copy: stopped once the tag file has grown by some
    // MiB, then the signal, then let go.
    session->type("A\r");
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (sizeOf(tagPath) < before + (std::int64_t{40} << 20) && std::chrono::steady_clock::now() < giveUp) {
    }
    session->sendSignal(SIGSTOP);
    const std::int64_t caughtAt = sizeOf(tagPath);
    ASSERT_GT(caughtAt, before);
    ASSERT_LT(caughtAt, before + hugeLength) << "the tag was over before it was caught";
    session->sendSignal(GetParam());
    const auto letGo = std::chrono::steady_clock::now();
    session->sendSignal(SIGCONT);
    const auto end = session->waitForExit(std::chrono::milliseconds(5'000));
    const auto took = std::chrono::steady_clock::now() - letGo;
    ASSERT_TRUE(end.has_value()) << "still running:\n" << session->screenText();
    EXPECT_LT(took, std::chrono::seconds(1));
    std::printf("stopped %.0f ms after the signal, %lld of %lld bytes copied when caught\n",
                std::chrono::duration<double, std::milli>(took).count(), static_cast<long long>(caughtAt - before),
                static_cast<long long>(hugeLength));
    // Ends by the signal, or with the status that tells it.
    EXPECT_TRUE(end->exited ? end->code == 128 + GetParam() : end->signal == GetParam())
        << "exited " << end->exited << " code " << end->code << " signal " << end->signal;
    EXPECT_EQ(session->terminalModeChanges(), "");
    // Compared whole, shown by size: the bytes are hundreds of MiB.
    const std::string tagAfter = shm.readFile("FILES.TAG");
    EXPECT_TRUE(tagAfter == tagBefore) << tagAfter.size() << " bytes, not " << tagBefore.size();
}

INSTANTIATE_TEST_SUITE_P(Signals, HugeTagInterrupted, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

}  // namespace
}  // namespace kelpin::e2e
