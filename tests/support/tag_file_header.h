#pragma once

// The tag file's header line as the program builds it, for the tests that
// write a tag file or expect one; only the test of the header checks its
// text.

#include <string>
#include <string_view>

namespace kelpin::test {

// The date and time of the scripted terminal's clock at virtual time 0.
inline constexpr std::string_view scriptedDate = "03-07-1993";
inline constexpr std::string_view scriptedTime = "21:05:09";

// The header line of a run on the list, without and with its CR LF.
std::string tagFileHeaderLine(std::string_view listName, std::string_view date = scriptedDate,
                              std::string_view time = scriptedTime);
std::string tagFileHeader(std::string_view listName, std::string_view date = scriptedDate,
                          std::string_view time = scriptedTime);

// A regular expression for the header line (without its CR LF) of a run at
// any date and time. The list name is regular-expression text: ".*" stands
// for any list.
std::string tagFileHeaderPattern(std::string_view listNamePattern);

}  // namespace kelpin::test
