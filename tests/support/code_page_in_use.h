#pragma once

#include "console/code_page.h"

namespace kelpin::test {

// The code page of the run set for a test's length, as --code-page sets it
// for the program, and the one before put back at the end. Throws
// std::runtime_error where this machine's iconv lacks the page: the test fails.
class CodePageInUse {
public:
    explicit CodePageInUse(int number);
    ~CodePageInUse();
    CodePageInUse(const CodePageInUse&) = delete;
    CodePageInUse& operator=(const CodePageInUse&) = delete;

private:
    CodePage previous_;
};

}  // namespace kelpin::test
