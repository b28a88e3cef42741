/*
 * Builds the table of lists the search is measured on, pairing a writer from the generator with
 * strings its list does not hold. Nothing is written here: a list comes into being when its
 * shape's write is called with a path.
 */
#include "list_shapes.h"

#include "file_list_generator.h"

namespace kelpin::bench {

std::vector<Shape> listShapes(const Sizes& sizes) {
    // The empty list's name counts whole millions, so 2'500'000 lines read as 2 M. In the
    // near-miss list a search for zmodem matches the five letters of zmode and fails on the sixth.
    return {
        {realisticKey,
         "realistic lines",
         [bytes = sizes.realisticBytes](const std::string& path) { writeFileList(path, bytes); },
         {absentString, rareLetterString, foldedCommonString}},
        {europeanKey,
         "realistic lines in 437",
         [bytes = sizes.europeanBytes](const std::string& path) { writeFileListIn437(path, bytes); },
         {foldedCommonString, foldedKaeseString, foldedNearMissString}},
        {"empty",
         format("%llu M empty lines", static_cast<unsigned long long>(sizes.emptyLines / 1'000'000)),
         [count = sizes.emptyLines](const std::string& path) { writeEmptyLines(path, count); },
         {absentString}},
        {twelveKey,
         "lines of 12 characters",
         [bytes = sizes.twelveCharacterBytes](const std::string& path) { writeTwelveCharacterLines(path, bytes); },
         {absentString}},
        {"near-miss",
         "near miss on every line",
         [bytes = sizes.nearMissBytes](const std::string& path) { writeNearMissLines(path, bytes, nearMissString); },
         {nearMissSearch}},
        {"one-line",
         "one line, no line end",
         [bytes = sizes.oneLineBytes](const std::string& path) { writeOneLine(path, bytes); },
         {absentString}},
    };
}

}  // namespace kelpin::bench
