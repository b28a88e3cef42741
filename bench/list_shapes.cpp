#include "list_shapes.h"

#include "file_list_generator.h"

namespace kelpin::bench {

std::vector<Shape> listShapes(const Sizes& sizes) {
    return {
        {realisticKey,
         "realistic lines",
         [&](const std::string& path) { writeFileList(path, sizes.realisticBytes); },
         {absentString, rareLetterString}},
        {"empty",
         format("%llu M empty lines", static_cast<unsigned long long>(sizes.emptyLines / 1'000'000)),
         [&](const std::string& path) { writeEmptyLines(path, sizes.emptyLines); },
         {absentString}},
        {"twelve",
         "lines of 12 characters",
         [&](const std::string& path) { writeTwelveCharacterLines(path, sizes.twelveCharacterBytes); },
         {absentString}},
        {"near-miss",
         "near miss on every line",
         [&](const std::string& path) { writeNearMissLines(path, sizes.nearMissBytes, nearMissString); },
         {nearMissSearch}},
        {"one-line",
         "one line, no line end",
         [&](const std::string& path) { writeOneLine(path, sizes.oneLineBytes); },
         {absentString}},
    };
}

}  // namespace kelpin::bench
