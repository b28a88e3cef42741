/*
 * Maps a character to its other case: ASCII by arithmetic, anything beyond it through the C
 * library on one C.UTF-8 locale object, which the first such call creates and later calls share.
 */
#include "console/letter_case.h"

#include <locale.h>

#include <cwctype>

namespace kelpin {

namespace {

class UnicodeLocale {
public:
    // Where the system has no C.UTF-8, newlocale gives a null handle and map() falls back on the
    // locale in force.
    UnicodeLocale() : locale_(newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0))) {}
    ~UnicodeLocale() {
        if (locale_ != static_cast<locale_t>(0)) freelocale(locale_);
    }
    // A copy would free the same handle a second time.
    UnicodeLocale(const UnicodeLocale&) = delete;
    UnicodeLocale& operator=(const UnicodeLocale&) = delete;

    template <typename Mapping, typename InLocale>
    char32_t map(char32_t character, Mapping inForce, InLocale inLocale) const {
        const auto wide = static_cast<wint_t>(character);
        return static_cast<char32_t>(locale_ != static_cast<locale_t>(0) ? inLocale(wide, locale_) : inForce(wide));
    }

private:
    locale_t locale_;
};

const UnicodeLocale& unicodeLocale() {
    static const UnicodeLocale locale;
    return locale;
}

}  // namespace

char32_t upperCase(char32_t character) {
    // ASCII without the library: names on disc are matched by the thousand.
    if (character < 0x80) return character >= U'a' && character <= U'z' ? character - 0x20 : character;
    return unicodeLocale().map(character, towupper, towupper_l);
}

char32_t lowerCase(char32_t character) {
    if (character < 0x80) return character >= U'A' && character <= U'Z' ? character + 0x20 : character;
    return unicodeLocale().map(character, towlower, towlower_l);
}

}  // namespace kelpin
