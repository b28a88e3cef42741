// The search's matchers against the plain rule they stand for: a line holds
// the search string when, with the ASCII letters of both in upper case, the
// string is a part of the line. The line matcher settles most lines from a
// scan of the reader's buffer ahead, so every buffer boundary, piece and
// match that runs over a line end must come out as a plain test would.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "file_from_input.h"
#include "files/text_file.h"
#include "fuzz_check.h"
#include "screens/browse/case_blind_matcher.h"
#include "screens/browse/line_matcher.h"

namespace {

using kelpin::fuzz::check;

// The ASCII letters in upper case: the rule itself, written here again so
// that the reference shares no code with what it checks, and left out of the
// fuzzer's coverage, whose branches it is not.
__attribute__((no_sanitize("coverage"))) std::string folded(std::string_view text) {
    std::string result(text);
    for (char& byte : result) {
        if (byte >= 'a' && byte <= 'z') byte = static_cast<char>(byte - 'a' + 'A');
    }
    return result;
}

}  // namespace

// The input: a byte whose low three bits give the search string's length
// less one, the string, and the rest is the file, as the line reader's
// target makes it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::size_t needleLength = std::min<std::size_t>(data[0] % 8 + 1, size - 1);
    const std::string needle(reinterpret_cast<const char*>(data + 1), needleLength);
    const std::string bytes = kelpin::fuzz::fileFromInput(data + 1 + needleLength, size - 1 - needleLength);

    const std::string foldedFile = folded(bytes);
    const std::string foldedNeedle = folded(needle);
    const kelpin::CaseBlindMatcher blind(needle);
    check(blind.find(bytes) == foldedFile.find(foldedNeedle),
          "the case-blind matcher finds the first place a plain search finds");

    kelpin::TextFile file = kelpin::openForReading(kelpin::fuzz::writeFuzzFile(bytes));
    kelpin::LineMatcher matcher(needle);
    while (!file.atEnd()) {
        const std::int64_t lineStart = file.position();
        const std::string_view line = file.readLineView();
        const std::string_view foldedLine =
            std::string_view(foldedFile).substr(static_cast<std::size_t>(lineStart - 1), line.size());
        check(matcher.holds(file, lineStart, line) == (foldedLine.find(foldedNeedle) != std::string_view::npos),
              "the line matcher says of each line what a plain test says");
    }
    file.close();
    return 0;
}
