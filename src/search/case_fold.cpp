#include "search/case_fold.h"

#include <locale.h>

#include <cwctype>

namespace kelpin {

namespace {

// The C library's Unicode case mapping, which the C.UTF-8 locale has
// whatever locale is in force; without it, the locale in force's.
class UpperCase {
public:
    UpperCase() : locale_(newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0))) {}
    ~UpperCase() {
        if (locale_ != static_cast<locale_t>(0)) freelocale(locale_);
    }
    UpperCase(const UpperCase&) = delete;
    UpperCase& operator=(const UpperCase&) = delete;

    char32_t operator()(char32_t character) const {
        const auto wide = static_cast<wint_t>(character);
        return static_cast<char32_t>(locale_ != static_cast<locale_t>(0) ? towupper_l(wide, locale_) : towupper(wide));
    }

private:
    locale_t locale_;
};

}  // namespace

CaseFold::CaseFold() {
    for (unsigned byte = 0; byte < 256; ++byte) {
        folds_[byte] = static_cast<unsigned char>(byte >= 'a' && byte <= 'z' ? byte - 'a' + 'A' : byte);
    }
}

CaseFold CaseFold::lettersOf(const CodePage& page) {
    CaseFold fold;
    const UpperCase upper;
    for (unsigned byte = 0x80; byte < 256; ++byte) {
        const char32_t glyph = page.glyph(static_cast<unsigned char>(byte));
        const char32_t capital = upper(glyph);
        if (capital == glyph) continue;
        if (const std::optional<unsigned char> capitalByte = page.byteFor(capital);
            capitalByte && *capitalByte >= 0x80) {
            fold.folds_[byte] = *capitalByte;
        }
    }
    return fold;
}

std::string CaseFold::folded(std::string_view text) const {
    std::string result(text);
    for (char& c : result) c = static_cast<char>(folds_[static_cast<unsigned char>(c)]);
    return result;
}

unsigned char CaseFold::sharedBits(unsigned char byte) const {
    unsigned char differing = 0;
    for (unsigned other = 0; other < 256; ++other) {
        if (folds_[other] == folds_[byte]) differing |= static_cast<unsigned char>(other ^ byte);
    }
    return static_cast<unsigned char>(~differing);
}

}  // namespace kelpin
