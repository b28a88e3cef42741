#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <memory>
#include <string>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include "files/mapped_window.h"
#include "files/posix_io.h"
#include "support/file_bytes.h"
#include "support/temporary_directory.h"

namespace kelpin {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool addressSanitizer = true;
#else
constexpr bool addressSanitizer = false;
#endif

// Ended by the SIGBUS; under the address sanitizer its handler, the action
// there was before, reports it and exits instead.
bool endedByTheBusError(int status) {
    if (addressSanitizer) return WIFEXITED(status) && WEXITSTATUS(status) != 0;
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGBUS;
}

// The handler takes the faults of reads through a window only: a read past
// the end of some other map of a file cut short still ends the program.
TEST(MappedWindowDeathTest, AFaultOutsideEveryWindowStillEndsTheProgram) {
    test::TemporaryDirectory dir{test::asCurrentDirectory};
    const std::size_t page = MappedWindow::pageSize();
    test::writeBytes("LIST.TXT", std::string(2 * page, 'x'));
    test::writeBytes("OTHER.TXT", std::string(2 * page, 'y'));
    const UniqueFd list(::open("LIST.TXT", O_RDONLY));
    const std::unique_ptr<MappedWindow> window = MappedWindow::open(list.get());
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->map(0, 2 * page), 0);
    EXPECT_EXIT(
        {
            // A handler that kept taking the fault would loop for ever.
            ::alarm(10);
            const int other = ::open("OTHER.TXT", O_RDWR);
            auto* bytes = static_cast<volatile char*>(::mmap(nullptr, 2 * page, PROT_READ, MAP_SHARED, other, 0));
            if (::ftruncate(other, 0) != 0) std::exit(0);
            const char byte = bytes[page];
            std::exit(byte);
        },
        endedByTheBusError, "");
}

}  // namespace
}  // namespace kelpin
