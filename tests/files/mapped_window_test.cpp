#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include "files/mapped_window.h"
#include "files/posix_io.h"
#include "support/child_run.h"
#include "support/file_bytes.h"
#include "support/sanitizers.h"
#include "support/temporary_directory.h"

namespace kelpin {
namespace {

// The handler takes the faults of reads through a window only: a read past
// the end of some other map of a file cut short still ends the program. A
// handler that kept taking the fault would loop for ever, which the child's
// alarm ends.
TEST(MappedWindow, AFaultOutsideEveryWindowStillEndsTheProgram) {
    test::TemporaryDirectory dir{test::asCurrentDirectory};
    const std::size_t page = MappedWindow::pageSize();
    test::writeBytes("LIST.TXT", std::string(2 * page, 'x'));
    test::writeBytes("OTHER.TXT", std::string(2 * page, 'y'));
    const UniqueFd list(::open("LIST.TXT", O_RDONLY));
    const std::unique_ptr<MappedWindow> window = MappedWindow::open(list.get());
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->map(0, 2 * page), 0);
    const test::ChildOutcome outcome = test::runInChild(
        [&] {
            const int other = ::open("OTHER.TXT", O_RDWR);
            auto* bytes = static_cast<volatile char*>(::mmap(nullptr, 2 * page, PROT_READ, MAP_SHARED, other, 0));
            if (bytes == MAP_FAILED || ::ftruncate(other, 0) != 0) return std::string("no map to cut short");
            return std::string("read past the end and went on: ") + bytes[page];
        },
        test::RunAs::ThisUser, 10);
    EXPECT_FALSE(outcome.finished) << outcome.output;
    // Under the address sanitizer its handler, the action there was before,
    // reports the fault and exits instead.
    if (test::addressSanitizer) {
        EXPECT_TRUE(outcome.ending.starts_with("exit status")) << outcome.ending;
    } else {
        EXPECT_EQ(outcome.ending, std::string("killed by ") + ::strsignal(SIGBUS));
    }
}

}  // namespace
}  // namespace kelpin
