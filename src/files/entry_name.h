#pragma once

#include <string>
#include <string_view>

namespace kelpin {

// How well a directory entry's name fits one component of a built name. The
// component's bytes are in the code page in use (console/code_page.h); an
// entry's name is read both as UTF-8 (where it is that) and byte by byte in
// that page.
enum class EntryMatch {
    None,
    // Equal once letters are folded to one case: the ASCII letters, and the
    // Latin and Greek letters beyond ASCII (so the pairs of code page 437
    // such as é and É, 0x82 and 0x90, fold).
    WithoutCase,
    // The component's glyphs, spelt in UTF-8.
    SameGlyphs,
    // The same bytes.
    Exact,
};

EntryMatch matchEntry(std::string_view component, std::string_view entry);

// The name a new final component is made under: in UTF-8 where the locale
// is UTF-8, otherwise as built.
std::string nameToMake(std::string_view component);

}  // namespace kelpin
