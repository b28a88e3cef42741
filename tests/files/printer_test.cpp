#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include <sys/wait.h>

#include "files/file_error.h"
#include "files/text_file.h"
#include "support/case_name.h"
#include "support/stand_in_lp.h"
#include "support/temporary_directory.h"

namespace kelpin {
namespace {

using test::PrintTo;
using test::StandInLp;
using Behaviour = StandInLp::Behaviour;

// True when this process has no child left to reap.
bool noChildLeft() { return ::waitpid(-1, nullptr, WNOHANG) < 0 && errno == ECHILD; }

TEST(Printer, SendsTheLinesWithCrLfToLpAndNothingElse) {
    test::TemporaryDirectory dir{test::asCurrentDirectory};
    StandInLp lp(Behaviour::Prints);
    TextFile printer = openForAppending(std::string(printerDevice));
    printer.writeLine("LIST.TAG header");
    printer.writeLine("");
    printer.writeLine("FILE.ZIP  a file");
    printer.close();
    EXPECT_FALSE(printer.isOpen());
    EXPECT_EQ(lp.received(), "LIST.TAG header\r\n\r\nFILE.ZIP  a file\r\n");
    EXPECT_EQ(lp.arguments(), "-s\n");
    EXPECT_EQ(lp.outputs(), "/dev/null\n/dev/null\n");
    EXPECT_TRUE(noChildLeft());
}

TEST(Printer, MeasuringOrReadingItFails) {
    test::TemporaryDirectory dir{test::asCurrentDirectory};
    StandInLp lp(Behaviour::Prints);
    TextFile printer = openForAppending("LPT1");
    EXPECT_THROW(printer.length(), FileError);
    EXPECT_THROW(printer.position(), FileError);
    EXPECT_THROW(printer.readLine(), FileError);
    EXPECT_THROW(printer.atEnd(), FileError);
    EXPECT_THROW(printer.rewind(), FileError);
    printer.close();
}

TEST(Printer, NoLpOnPathFailsToOpen) {
    test::TemporaryDirectory dir{test::asCurrentDirectory};
    StandInLp lp(Behaviour::Missing);
    EXPECT_THROW(openForAppending("LPT1"), FileError);
    EXPECT_TRUE(noChildLeft());
}

struct FailingLp {
    const char* name;
    Behaviour behaviour;
};

class PrinterFails : public ::testing::TestWithParam<FailingLp> {
protected:
    test::TemporaryDirectory dir_{test::asCurrentDirectory};
};

// Whether the failure shows on a write or only on closing depends on when the
// command stops reading; either way one of them throws, and the command is
// reaped afterwards.
TEST_P(PrinterFails, OnAWriteOrOnClosing) {
    StandInLp lp(GetParam().behaviour);
    TextFile printer = openForAppending("LPT1");
    // Far more than a pipe holds, so a command that stops reading is noticed.
    const std::string line(1000, 'p');
    bool failed = false;
    try {
        for (int i = 0; i < 4096; ++i) printer.writeLine(line);
        printer.close();
    } catch (const FileError&) {
        failed = true;
    }
    EXPECT_TRUE(failed);
    printer.closeQuietly();
    EXPECT_FALSE(printer.isOpen());
    EXPECT_TRUE(noChildLeft());
}

INSTANTIATE_TEST_SUITE_P(Commands, PrinterFails,
                         ::testing::Values(FailingLp{"ExitsWithStatus1", Behaviour::Fails},
                                           FailingLp{"DiesOfASignal", Behaviour::IsKilled},
                                           FailingLp{"StopsReadingEarly", Behaviour::StopsEarly}),
                         test::caseName);

TEST(Printer, ClosingQuietlyStopsTheCommandWithoutThrowing) {
    test::TemporaryDirectory dir{test::asCurrentDirectory};
    StandInLp lp(Behaviour::Prints);
    TextFile printer = openForAppending("LPT1");
    printer.writeLine("half a job");
    printer.closeQuietly();
    EXPECT_FALSE(printer.isOpen());
    EXPECT_TRUE(noChildLeft());
}

}  // namespace
}  // namespace kelpin
