#include "console/code_page.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>

#include "console/utf8.h"

#ifndef __STDC_ISO_10646__
#error "iconv's WCHAR_T is read as Unicode code points, which wchar_t must hold"
#endif

namespace kelpin {

namespace {

// The IBM PC's code pages (those of DOS and OS/2) whose printable ASCII is
// ASCII and whose every character takes one terminal cell; the Arabic, Urdu
// and Thai pages are not among them.
constexpr int dosCodePages[] = {437, 737, 775, 850, 851, 852, 855, 856, 857,
                                858, 860, 861, 862, 863, 865, 866, 869, 1125};

constexpr char32_t undefinedGlyph = U'\uFFFD';

class Converter {
public:
    explicit Converter(int number) : handle_(iconv_open("WCHAR_T", ("CP" + std::to_string(number)).c_str())) {}
    ~Converter() {
        if (opened()) iconv_close(handle_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool opened() const { return handle_ != reinterpret_cast<iconv_t>(-1); }

    // The one character a byte is, nothing where the page has none.
    std::optional<char32_t> character(unsigned char byte) {
        char in = static_cast<char>(byte);
        wchar_t out[2] = {};
        char* inAt = &in;
        char* outAt = reinterpret_cast<char*>(out);
        std::size_t inLeft = 1;
        std::size_t outLeft = sizeof out;
        iconv(handle_, nullptr, nullptr, nullptr, nullptr);
        if (iconv(handle_, &inAt, &inLeft, &outAt, &outLeft) == static_cast<std::size_t>(-1)) return std::nullopt;
        if (inLeft != 0 || outLeft != sizeof out - sizeof out[0]) return std::nullopt;
        return static_cast<char32_t>(out[0]);
    }

private:
    iconv_t handle_;
};

constinit CodePage inUse;

}  // namespace

std::optional<CodePage> CodePage::numbered(int number) {
    if (std::ranges::find(dosCodePages, number) == std::end(dosCodePages)) return std::nullopt;
    Converter converter(number);
    if (!converter.opened()) return std::nullopt;
    CodePage page;
    page.number_ = number;
    for (unsigned byte = 0; byte < 256; ++byte) {
        const std::optional<char32_t> character = converter.character(static_cast<unsigned char>(byte));
        // iconv gives the control bytes as control codes (and some pages'
        // in another order: 855's 0x1A as U+001C); each keeps its picture.
        if (byte < 0x20 || byte == 0x7F) continue;
        page.glyphs_[byte] = character.value_or(undefinedGlyph);
    }
    return page;
}

std::optional<unsigned char> CodePage::byteFor(char32_t character) const {
    if (character >= 0x20 && character < 0x7F) return static_cast<unsigned char>(character);
    if (character == undefinedGlyph) return std::nullopt;
    // Only the pictures of the control range and the upper half remain; a
    // linear look-up is plenty for typed keys.
    for (unsigned byte = 0x01; byte < 0x100; ++byte) {
        if (byte >= 0x20 && byte < 0x7F) continue;
        if (glyphs_[byte] == character) return static_cast<unsigned char>(byte);
    }
    return std::nullopt;
}

std::string CodePage::toUtf8(std::string_view bytes) const {
    std::string text;
    text.reserve(bytes.size());
    for (const char byte : bytes) appendUtf8(text, glyph(static_cast<unsigned char>(byte)));
    return text;
}

std::vector<int> knownCodePages() {
    std::vector<int> known;
    for (const int number : dosCodePages) {
        if (Converter(number).opened()) known.push_back(number);
    }
    return known;
}

const CodePage& pageInUse() { return inUse; }

void usePage(const CodePage& page) { inUse = page; }

}  // namespace kelpin
