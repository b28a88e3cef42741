// A view gone through in two halves at once against going through it whole:
// the first find, and the lines still showing of its settled lines, with the
// needle and the longer lines on either side of the split and across it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <pthread.h>

#include "files/line_format.h"
#include "search/case_blind_matcher.h"
#include "search/stretch_lines.h"
#include "search/view_halves.h"

namespace kelpin {
namespace {

constexpr std::size_t npos = std::string_view::npos;

struct HalvesCase {
    const char* name;
    std::size_t lineLength;
    // Where a longer line or the needle goes, as a share of the view (-1
    // for none), and how much longer.
    double longerAt;
    std::size_t longerBy;
    double needleAt;
    // What the screen lets the latest line cover beyond its own length.
    std::size_t slack;
};

void PrintTo(const HalvesCase& c, std::ostream* out) { *out << c.name; }

std::string viewOf(const HalvesCase& c) {
    std::mt19937 random(11);
    std::string view;
    constexpr std::size_t size = 3 * ViewHalves::shareFrom;
    const auto placeOf = [&](double share) { return share < 0 ? npos : static_cast<std::size_t>(share * size); };
    std::size_t longerAt = placeOf(c.longerAt);
    std::size_t needleAt = placeOf(c.needleAt);
    while (view.size() < size) {
        std::size_t length = c.lineLength - random() % 3;
        if (view.size() >= longerAt) {
            length += c.longerBy;
            longerAt = npos;
        }
        std::string line(length, 'Q');
        for (char& byte : line) byte = static_cast<char>('A' + random() % 20);  // never spells WXYZ
        if (view.size() + length >= needleAt) {
            // Across the place, so that a find across the split is tried too.
            const std::size_t into = std::min(needleAt - view.size(), length >= 4 ? length - 4 : 0);
            line.replace(into, 4, "wXyZ");
            needleAt = npos;
        }
        view += line + (random() % 2 ? "\r\n" : "\n");
    }
    return view + "LAST";
}

class ViewHalvesCase : public ::testing::TestWithParam<HalvesCase> {};

// The halves of one view, against going through it whole; slack: what the
// screen lets the latest line cover beyond its own length.
void expectHalvesAsWhole(ViewHalves& halves, const CaseBlindMatcher& matcher, const std::string& view,
                         std::size_t slack) {
    const std::size_t end = settledLinesEnd(view);
    const StretchLine latest = latestLineOf(view, end, false);
    const StretchCover cover{400, latest.length() + slack};
    ASSERT_TRUE(halves.begin(view, end, latest, cover));
    const std::size_t wholeFind = matcher.find(view);
    EXPECT_EQ(halves.find(0), wholeFind);
    if (wholeFind != npos) {
        // After a find the lines are not the stretch begun, and the next
        // find goes on from there.
        EXPECT_EQ(halves.find(wholeFind + 1), npos);
        std::vector<StretchLine> lines;
        EXPECT_FALSE(halves.finish(end, lines));
        return;
    }
    std::vector<StretchLine> halved;
    ASSERT_TRUE(halves.finish(end, halved));
    std::vector<StretchLine> whole;
    linesStillShowing(view, latest, false, cover, whole);
    ASSERT_EQ(halved.size(), whole.size());
    for (std::size_t i = 0; i < whole.size(); ++i) {
        EXPECT_EQ(halved[i].start, whole[i].start) << "line " << i;
        EXPECT_EQ(halved[i].contentEnd, whole[i].contentEnd) << "line " << i;
        EXPECT_EQ(halved[i].after, whole[i].after) << "line " << i;
    }
}

TEST_P(ViewHalvesCase, FindsAndPassesWhatGoingThroughTheViewWholeDoes) {
    const CaseBlindMatcher matcher("wxyz");
    ViewHalves halves(matcher, 4);
    expectHalvesAsWhole(halves, matcher, viewOf(GetParam()), GetParam().slack);
}

INSTANTIATE_TEST_SUITE_P(Views, ViewHalvesCase,
                         ::testing::Values(HalvesCase{"ShortLines", 12, -1, 0, -1, 0},
                                           HalvesCase{"ShortLinesCovered", 12, -1, 0, -1, 30},
                                           HalvesCase{"LongerInTheFirstHalf", 40, 0.2, 31, -1, 30},
                                           HalvesCase{"LongerJustBeforeTheSplit", 40, 0.49, 31, -1, 30},
                                           HalvesCase{"LongerJustAfterTheSplit", 40, 0.51, 31, -1, 30},
                                           HalvesCase{"LongerInTheSecondHalf", 40, 0.8, 31, -1, 0},
                                           HalvesCase{"CoveringLineInTheFirstHalf", 40, 0.3, 400, -1, 0},
                                           HalvesCase{"CoveringLineInTheSecondHalf", 40, 0.7, 400, -1, 30},
                                           // Lines a block long and more: the matcher's summary
                                           // tells them, the longest beyond what an entry holds.
                                           HalvesCase{"LongLinesLongerInTheFirstHalf", 70, 0.2, 31, -1, 30},
                                           HalvesCase{"LongLinesLongerJustAfterTheSplit", 70, 0.51, 31, -1, 30},
                                           HalvesCase{"LongLinesFarLongerInTheFirstHalf", 70, 0.3, 300, -1, 30},
                                           HalvesCase{"LongLinesFarLongerInTheSecondHalf", 70, 0.8, 300, -1, 0},
                                           HalvesCase{"NeedleInTheFirstHalf", 40, -1, 0, 0.25, 0},
                                           HalvesCase{"NeedleAtTheSplit", 40, -1, 0, 0.5, 0},
                                           HalvesCase{"NeedleInTheSecondHalf", 40, -1, 0, 0.75, 0},
                                           HalvesCase{"NeedleInTheLastLine", 40, -1, 0, 0.999, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// After a view of short lines the halves' summaries tell only short lines
// and longer; a view of long lines after it is gone through all the same,
// and summarized for long lines after it.
TEST(ViewHalves, GoesThroughLongLinesAfterShortOnesWithoutNotes) {
    const CaseBlindMatcher matcher("wxyz");
    ViewHalves halves(matcher, 4);
    for (const HalvesCase& c :
         {HalvesCase{"ShortLines", 12, -1, 0, -1, 0}, HalvesCase{"LongLinesLongerInTheFirstHalf", 70, 0.2, 31, -1, 30},
          HalvesCase{"LongLinesFarLongerInTheSecondHalf", 70, 0.8, 300, -1, 0}}) {
        SCOPED_TRACE(c.name);
        expectHalvesAsWhole(halves, matcher, viewOf(c), c.slack);
    }
}

// Names of 12 characters, ended by CR LF, but for one line of `oddLength`
// at `at`, a share of the view.
std::string namesWithOneLine(std::size_t oddLength, double at) {
    constexpr std::size_t size = 3 * ViewHalves::shareFrom;
    const std::size_t oddAt = static_cast<std::size_t>(at * size);
    std::string view;
    while (view.size() < size) {
        const bool odd = view.size() >= oddAt && view.size() < oddAt + 14;
        view += std::string(odd ? oddLength : 12, 'N') + "\r\n";
    }
    return view + "LAST";
}

// After a view of names of 12 characters the halves summarize the next for
// lines of 13 or more, instead of going through it again: a line just
// under, at and over that, either side of the split, is passed all the same.
TEST(ViewHalves, SummarizesForLinesLongerThanTheViewBeforeHad) {
    const CaseBlindMatcher matcher("wxyz");
    ViewHalves halves(matcher, 4);
    for (const std::size_t length : {12, 13, 14}) {
        for (const double at : {0.1, 0.49, 0.51, 0.9}) {
            SCOPED_TRACE(testing::Message() << "a line of " << length << " at " << at);
            expectHalvesAsWhole(halves, matcher, namesWithOneLine(12, 0), 0);
            expectHalvesAsWhole(halves, matcher, namesWithOneLine(length, at), 0);
        }
    }
}

// The scan thread runs each piece begun exactly once, on itself or on the
// caller where it had not started it, passes on what the piece threw, and
// takes no asynchronous signal while it leaves its own faults to itself.
TEST(ScanThread, RunsEachPieceBegunOnceAndNoneUnbegun) {
    int runs = 0;
    ScanThread thread([&] { ++runs; });
    thread.finish();
    EXPECT_EQ(runs, 0);
    for (int round = 1; round <= 200; ++round) {
        thread.begin();
        // Now at once, now after the thread had time to start it.
        if (round % 2 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
        thread.finish();
        ASSERT_EQ(runs, round);
    }
    thread.finish();
    EXPECT_EQ(runs, 200);
}

TEST(ScanThread, PassesOnWhatThePieceThrewAndGoesOn) {
    bool fail = true;
    ScanThread thread([&] {
        if (fail) throw std::runtime_error("piece failed");
    });
    thread.begin();
    EXPECT_THROW(thread.finish(), std::runtime_error);
    fail = false;
    thread.begin();
    EXPECT_NO_THROW(thread.finish());
}

TEST(ScanThread, TakesNoAsynchronousSignalButItsOwnFaults) {
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<int> onThread{0};
    bool terminationBlocked = true;
    bool faultBlocked = false;
    ScanThread thread([&] {
        if (std::this_thread::get_id() == caller) return;
        sigset_t mask;
        pthread_sigmask(SIG_BLOCK, nullptr, &mask);
        terminationBlocked = terminationBlocked && sigismember(&mask, SIGTERM) && sigismember(&mask, SIGINT);
        faultBlocked = faultBlocked || sigismember(&mask, SIGBUS) || sigismember(&mask, SIGSEGV);
        ++onThread;
    });
    for (int round = 0; round < 50 && onThread == 0; ++round) {
        thread.begin();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        thread.finish();
    }
    ASSERT_GT(onThread, 0) << "the thread never started a piece";
    EXPECT_TRUE(terminationBlocked);
    EXPECT_FALSE(faultBlocked);
}

}  // namespace
}  // namespace kelpin
