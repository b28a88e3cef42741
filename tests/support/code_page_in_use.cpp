/*
 * Saves the page in use before switching; an unknown number throws before the switch, so nothing
 * needs undoing when no destructor runs.
 */
#include "support/code_page_in_use.h"

#include <optional>
#include <stdexcept>
#include <string>

namespace kelpin::test {

CodePageInUse::CodePageInUse(int number) : previous_(pageInUse()) {
    const std::optional<CodePage> page = CodePage::numbered(number);
    if (!page) throw std::runtime_error("iconv has no code page " + std::to_string(number));
    usePage(*page);
}

CodePageInUse::~CodePageInUse() { usePage(previous_); }

}  // namespace kelpin::test
