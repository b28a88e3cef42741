#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kelpin::test {

// The reference for the search's backward line-end scan, going line by line
// from the last back: where the latest line longer than `length` ends, in
// whole lines ended by LF or CR LF; npos when none is.
std::size_t plainLatestLongerThan(std::string_view region, std::size_t length);

// A file's lines, split one by one as the line rules say, for the tests of
// the readers that go faster: LF and CR LF end a line, a lone CR is data,
// and a Ctrl-Z that is the file's last byte goes with the line before it.
struct PlainLine {
    std::int64_t start;  // 0-based offset of its first byte
    std::string text;
    std::int64_t position;  // 1-based, of the byte after it
};
std::vector<PlainLine> plainLines(std::string_view file);

}  // namespace kelpin::test
