/*
 * Compares the program's peak resident memory across lists of different size and shape.
 * searchPeak() runs one search; journeyPeaks() runs search, paging, tagging and printing in one
 * session. A peak never falls while a process lives, so each list gets a new session, and later
 * figures within a session include the earlier steps. The results are judged as differences from a
 * small realistic list, which leaves out what the program needs for any list, and the long-line
 * goals also require that the work was really done.
 */
#include "memory_peaks.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>

#include "file_list_generator.h"
#include "kelpin_session.h"
#include "process_probe.h"
#include "support/file_bytes.h"
#include "support/temporary_directory.h"

namespace kelpin::bench {

namespace {

constexpr const char* listName = "LIST.LST";
constexpr const char* tagName = "LIST.TAG";
// How far a search may rise above the small list's peak when only the amount of ordinary text
// grows.
constexpr long searchMarginKiB = 2048;
constexpr long longLineMarginKiB = 4096;

std::string listIn(const test::TemporaryDirectory& directory) { return directory.path() + "/" + listName; }

struct SearchPeak {
    long kib;
    int hits;
};

// Searches for the absent string (or the one hit a long-line list holds,
// skipped) and reads the peak in the pause after "End Of FIle".
SearchPeak searchPeak(const std::string& kelpin, const std::string& directory) {
    KelpinSession session(kelpin, directory);
    session.openList(listName);
    session.typeSearchString(absentString);
    const int hits = session.runSearch("S").hits;
    // Has to be read while the process still runs, so before quit().
    const long peak = peakResidentKiB(session.pid());
    session.leaveEndOfFile();
    session.quit();
    return {peak, hits};
}

// Each figure is the highest up to that step, not the step's own use, so they can only stay level
// or rise from `search` to `print`.
struct JourneyPeaks {
    long search, page, tag, print;
    int searchHits;
    std::uint64_t tagFileBytes;
    std::optional<std::uint64_t> printedBytes;  // what the stand-in spooler counted; none on a printer failure
};

// A stand-in `lp` in the directory's bin/, for the front of PATH: it drains
// its input and then leaves the byte count beside itself.
std::string standInSpooler(const test::TemporaryDirectory& directory) {
    const std::string bin = directory.path() + "/bin";
    std::filesystem::create_directory(bin);
    // The count is written under another name and then renamed, so lp.count never exists half
    // written and whoever sees it can read the full number.
    test::writeBytes(bin + "/lp", "#!/bin/sh\nwc -c > \"$0.part\" && mv \"$0.part\" \"$0.count\"\n");
    // Without the execute permission the search along PATH would not run this script.
    std::filesystem::permissions(bin + "/lp", std::filesystem::perms::owner_all);
    return bin;
}

// The search (tagging its hits), a page with one line tagged, then printing
// the tag file; the peak after each step.
JourneyPeaks journeyPeaks(const std::string& kelpin, const test::TemporaryDirectory& directory) {
    const std::string bin = standInSpooler(directory);
    const char* path = std::getenv("PATH");
    // Standing first, this directory's lp is found before one the system may have. The child alone
    // gets the changed PATH.
    KelpinSession session(kelpin, directory.path(), {{"PATH", bin + ":" + (path ? path : "")}});
    session.openList(listName);
    JourneyPeaks peaks{};

    session.typeSearchString(absentString);
    // On a realistic list the string occurs nowhere, so "T" is never typed and the hits stay 0; on
    // the long-line list it tags the one hit.
    peaks.searchHits = session.runSearch("T").hits;
    peaks.search = peakResidentKiB(session.pid());
    session.leaveEndOfFile();

    session.choose('A');
    session.waitFor(pageQuestion);
    peaks.page = peakResidentKiB(session.pid());
    session.tagOnPage('C');
    peaks.tag = peakResidentKiB(session.pid());
    session.terminal().type("X\r");
    session.waitForMainMenu();
    // Measured back at the menu, with both the search's tags and the page's tag made. A missing
    // tag file makes file_size throw, which ends the run.
    peaks.tagFileBytes = std::filesystem::file_size(directory.path() + "/" + tagName);

    const std::string count = bin + "/lp.count";
    session.choose('D');
    bool failed = false;
    // Printing can end in two ways, and waiting for both keeps a printer failure from using up the
    // whole timeout.
    if (!session.terminal().waitUntil(
            [&] {
                failed = session.terminal().findText("Printer Not Found Or Not Ready!").has_value();
                return failed || std::filesystem::exists(count);
            },
            KelpinSession::longWork)) {
        throw std::runtime_error("the print never reached the spooler\n" + session.terminal().screenText());
    }
    // The spooler may be done before the program is; half a second more lets its remaining work
    // enter the peak.
    session.settle(std::chrono::milliseconds(500));
    peaks.print = peakResidentKiB(session.pid());
    // Left empty after a failure, when there may be no count to read. stoull passes over the
    // blanks and the line end that wc may print around the number.
    if (!failed) peaks.printedBytes = std::stoull(test::readBytes(count));
    session.waitForMainMenu();
    session.quit();
    return peaks;
}

std::string kibText(long kib) { return format("%ld KiB", kib); }

}  // namespace

void measureMemory(const std::string& kelpin, const Sizes& sizes, Report& report) {
    std::printf("\nPeak resident memory (VmHWM of the kelpin process)\n");
    // The baseline for two goals: the large list just below and the single huge line at the end.
    long smallSearch = 0;
    {
        // The block ends this directory's life before the next list is written, so the lists need
        // not share the disk.
        test::TemporaryDirectory directory;
        writeFileList(listIn(directory), sizes.smallListBytes);
        smallSearch = searchPeak(kelpin, directory.path()).kib;
    }
    {
        test::TemporaryDirectory directory;
        writeFileList(listIn(directory), sizes.largeListBytes);
        const long large = searchPeak(kelpin, directory.path()).kib;
        std::printf("  search, realistic %-9s %8ld KiB;  realistic %-9s %8ld KiB;  difference %ld KiB\n",
                    sizeText(sizes.largeListBytes).c_str(), large, sizeText(sizes.smallListBytes).c_str(), smallSearch,
                    large - smallSearch);
        // The difference is signed: a large list that peaks lower than the small one shows a minus
        // and meets the goal.
        report.goal(format("peak searching %s within %ld KiB of searching %s", sizeText(sizes.largeListBytes).c_str(),
                           searchMarginKiB, sizeText(sizes.smallListBytes).c_str()),
                    format("%+ld KiB", large - smallSearch), large - smallSearch <= searchMarginKiB);
    }

    JourneyPeaks small{}, longLines{};
    {
        test::TemporaryDirectory directory;
        writeFileList(listIn(directory), sizes.smallListBytes);
        // The same steps as for the long lines, so the two final figures differ by the list and
        // not by the work asked for.
        small = journeyPeaks(kelpin, directory);
    }
    const std::string longName = format("%llu lines of %s", static_cast<unsigned long long>(sizes.longLineCount),
                                        sizeText(sizes.longLineBytes).c_str());
    {
        test::TemporaryDirectory directory;
        // The near miss is the search string without its last letter, "netprin", so the blocks are
        // full of places that match seven letters and fail on the eighth. The seventh line alone
        // ends in the whole string, which is why exactly one hit is expected.
        writeLongLines(listIn(directory), {.lineCount = sizes.longLineCount,
                                           .lineBytes = sizes.longLineBytes,
                                           .hitLine = 7,
                                           .hit = absentString,
                                           .nearMiss = absentString.substr(0, absentString.size() - 1)});
        longLines = journeyPeaks(kelpin, directory);
    }
    std::printf("  %-32s %10s %10s %10s %10s\n", "peak after", "searching", "paging", "tagging", "printing");
    std::printf("  %-32s %10s %10s %10s %10s\n", ("realistic " + sizeText(sizes.smallListBytes)).c_str(),
                kibText(small.search).c_str(), kibText(small.page).c_str(), kibText(small.tag).c_str(),
                kibText(small.print).c_str());
    std::printf("  %-32s %10s %10s %10s %10s\n", longName.c_str(), kibText(longLines.search).c_str(),
                kibText(longLines.page).c_str(), kibText(longLines.tag).c_str(), kibText(longLines.print).c_str());
    // The figure counts only when the lines were handled whole: the hit
    // found, two whole lines in the tag file, all of it printed (each byte
    // prints as one or more bytes of UTF-8).
    const bool whole = longLines.searchHits == 1 && longLines.tagFileBytes > 2 * sizes.longLineBytes &&
                       longLines.printedBytes && *longLines.printedBytes >= longLines.tagFileBytes;
    const std::string printed =
        longLines.printedBytes
            ? format("%llu bytes reached the spooler", static_cast<unsigned long long>(*longLines.printedBytes))
            : std::string("the printer failure screen came");
    std::printf(
        "    %s: %d hit(s) tagged by the search (the list holds one), tag file %llu bytes (two whole lines "
        "make more than %llu), %s\n",
        longName.c_str(), longLines.searchHits, static_cast<unsigned long long>(longLines.tagFileBytes),
        static_cast<unsigned long long>(2 * sizes.longLineBytes), printed.c_str());
    // The peak after printing covers all four steps, so this one difference judges the whole
    // journey.
    const long longExcess = longLines.print - small.print;
    // Low memory alone does not meet this goal: a program that cut the lines short would use
    // little, so `whole` must hold too. With lines of 8 MiB the tag file has to be larger than 16
    // MiB.
    report.goal(format("peak paging, searching, tagging, printing %s (whole) within %ld KiB of a %s list",
                       longName.c_str(), longLineMarginKiB, sizeText(sizes.smallListBytes).c_str()),
                format("%+ld KiB%s", longExcess, whole ? "" : ", but the lines were not handled whole (see above)"),
                whole && longExcess <= longLineMarginKiB);

    {
        test::TemporaryDirectory directory;
        // With one line and no CR LF, the string forms the very last bytes of the file, so finding
        // it takes a search that reads to the end and also checks a line that no line end closes.
        writeLongLines(listIn(directory), {.lineCount = 1,
                                           .lineBytes = sizes.hugeLineBytes,
                                           .lastLineEnded = false,
                                           .hitLine = 1,
                                           .hit = absentString,
                                           .nearMiss = absentString.substr(0, absentString.size() - 1)});
        const SearchPeak huge = searchPeak(kelpin, directory.path());
        std::printf("  search, one line of %s: %ld KiB (%d hit(s) offered; the line ends in the string)\n",
                    sizeText(sizes.hugeLineBytes).c_str(), huge.kib, huge.hits);
        // Judged against the plain search of the small list, since only a search was run here; a
        // hit count other than 1 misses the goal whatever the memory.
        report.goal(
            format("peak searching one line of %s (its hit found) within %ld KiB of searching %s",
                   sizeText(sizes.hugeLineBytes).c_str(), longLineMarginKiB, sizeText(sizes.smallListBytes).c_str()),
            format("%+ld KiB%s", huge.kib - smallSearch,
                   huge.hits == 1 ? "" : ", but the hit at the line's end was not offered"),
            huge.hits == 1 && huge.kib - smallSearch <= longLineMarginKiB);
    }
    std::fflush(stdout);
}

}  // namespace kelpin::bench
