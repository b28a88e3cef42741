#pragma once

#include <string>
#include <string_view>

#include "support/temporary_directory.h"

namespace kelpin::test {

// A locale built by localedef from the system's locale sources into a
// directory of its own, so a test of a character set does not depend on the
// locales the machine happens to have (a fresh system has only C and
// C.UTF-8). Point LOCPATH at path() and name the locale by name():
//
//     test::BuiltLocale latin1("en_US", "ISO-8859-1");
//     launch.environment = {{"LOCPATH", latin1.path()}, {"LC_ALL", latin1.name()}};
//
// Throws std::runtime_error, saying what is missing, when localedef or its
// sources (Debian's package locales) are not there: the test fails.
class BuiltLocale {
public:
    BuiltLocale(std::string_view source, std::string_view charmap);

    // The folder for LOCPATH.
    const std::string& path() const { return directory_.path(); }
    // The locale's name, as setlocale and LC_ALL take it: "en_US.ISO-8859-1".
    const std::string& name() const { return name_; }

private:
    TemporaryDirectory directory_;
    std::string name_;
};

}  // namespace kelpin::test
