#pragma once

namespace kelpin::searchRows {

// The rows of the search's screen, shared by the search and its progress
// display, which take turns on them.
inline constexpr int progressHeading = 1;     // "Searching ... At Byte" and the position
inline constexpr int progressLine = 2;        // the line just read
inline constexpr int hitHeading = 4;          // "Found [ ... ]" and the count
inline constexpr int hitLine = 5;             // the line found; with --entries its entry's file line
inline constexpr int hitDescriptionLine = 6;  // with --entries, a hit's description line
inline constexpr int hitChoices = 7;          // what the keys do; blanked with the next row
inline constexpr int hitQuestion = 8;         // the question, or the tagged line after it
inline constexpr int taggedLine = 9;          // where blanking rows 7 and 8 leaves the cursor
inline constexpr int searchString = 10;       // the prompt for the search string

}  // namespace kelpin::searchRows
