#pragma once

#include <ostream>
#include <string>

namespace kelpin::test {

// A table of cases names each case by its `name` field, both in the test's
// name and wherever gtest prints the case:
//
//     using test::PrintTo;  // in the test file's namespace, where gtest looks
//     INSTANTIATE_TEST_SUITE_P(Lists, ViewAndTagPages, ::testing::Values(...), test::caseName);
inline constexpr auto caseName = [](const auto& info) { return std::string(info.param.name); };

template <typename Case>
requires requires(const Case& c) { c.name; }
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

}  // namespace kelpin::test
