/*
 * Checks two searches that work backwards through a file, one for the offset just after the last
 * line feed and one for the nearest earlier line that a predicate accepts. The files are strings
 * served through a range-reading callback, and a line of 200 KiB forces the search to go on past
 * one slice.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "files/area_heading.h"
#include "files/read_back.h"

namespace kelpin {
namespace {

const std::string longLine(200 * 1024, 'x');  // longer than a slice read back

// The returned callback holds a reference, so the string must outlive it; offsets are half-open,
// from inclusive and to exclusive.
ReadRange rangesOf(const std::string& file) {
    return [&file](std::int64_t from, std::int64_t to) {
        return file.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
    };
}

TEST(ReadBack, AfterLastLineFeedFindsTheLastLineEndHoweverFarBack) {
    struct Case {
        std::string file;
        std::int64_t expected;
    };
    for (const Case& c : {Case{"", 0}, Case{"no line end", 0}, Case{"a\r\nb\r\n", 6}, Case{"a\r\nunfinished", 3},
                          Case{"a\n" + longLine, 2}, Case{longLine + "\n" + longLine, 200 * 1024 + 1}}) {
        EXPECT_EQ(afterLastLineFeed(rangesOf(c.file), static_cast<std::int64_t>(c.file.size())), c.expected)
            << c.file.substr(0, 20);
    }
}

TEST(ReadBack, NearestHeadingIsTheLatestAboveAndLongLinesArePassedOver) {
    const std::string file = "path: \\A\r\nA.ZIP\r\npath: \\B\r\n" + longLine + "\r\nB.ZIP\r\n";
    const auto end = static_cast<std::int64_t>(file.size());
    const auto heading = nearestLineBack(rangesOf(file), end, 0, isAreaHeading);
    ASSERT_TRUE(heading);
    EXPECT_EQ(heading->content, "path: \\B");
    // The first heading takes 8 + 2 bytes and A.ZIP 5 + 2, so the second heading starts at 17.
    EXPECT_EQ(heading->start, 17);
    // From the line after the first heading, only that heading is above.
    const auto first = nearestLineBack(rangesOf(file), 10, 0, isAreaHeading);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->start, 0);
}

TEST(ReadBack, NoLineIsLookedAtThatMayStartBeforeTheFloor) {
    const std::string file = "path: \\A\r\nA.ZIP\r\nB.ZIP\r\n";
    const auto end = static_cast<std::int64_t>(file.size());
    // The heading starts at 0, so even a floor of 1 rules it out.
    for (const std::int64_t floor : {std::int64_t{1}, std::int64_t{10}, end}) {
        EXPECT_FALSE(nearestLineBack(rangesOf(file), end, floor, isAreaHeading)) << floor;
    }
    EXPECT_TRUE(nearestLineBack(rangesOf(file), end, 0, isAreaHeading));
    EXPECT_FALSE(nearestLineBack(rangesOf(file), 0, 0, isAreaHeading));
}

}  // namespace
}  // namespace kelpin
