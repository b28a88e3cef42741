#pragma once

namespace kelpin {

// A character's other case by the C library's Unicode case mapping, which
// the C.UTF-8 locale holds whatever locale is in force (without that locale,
// the locale in force's); a character without one is itself. The one case
// mapping of the program: the search's fold of a code page and the match of
// names on disk both take theirs from here.
char32_t upperCase(char32_t character);
char32_t lowerCase(char32_t character);

}  // namespace kelpin
