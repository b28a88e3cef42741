#include "console/key_decoder.h"

#include <algorithm>
#include <cwchar>

namespace kelpin {

namespace {

constexpr char escape = '\x1b';
// Longer than any string a terminal sends unasked: a string without its
// terminator ends there.
constexpr std::size_t longestString = 4096;

bool inRange(unsigned char byte, unsigned char first, unsigned char last) { return byte >= first && byte <= last; }

// One character at the start of the bytes, as the locale decodes it.
struct Decoded {
    enum class Status { Character, Incomplete, Invalid } status;
    char32_t character = 0;
    std::size_t length = 0;
};

Decoded decodeCharacter(std::string_view bytes) {
    std::mbstate_t state{};
    wchar_t character = 0;
    const std::size_t length = std::mbrtowc(&character, bytes.data(), bytes.size(), &state);
    if (length == static_cast<std::size_t>(-2)) return {Decoded::Status::Incomplete};
    if (length == static_cast<std::size_t>(-1)) return {Decoded::Status::Invalid, 0, 1};
    return {Decoded::Status::Character, static_cast<char32_t>(character), length == 0 ? 1 : length};
}

// The 8-bit forms of the introducers; a locale that has no such character
// (the C locale) still gives them as the byte itself.
enum class Introducer { None, Csi, Ss3, String };

Introducer introducerFor(char32_t code) {
    switch (code) {
    case 0x9B: return Introducer::Csi;
    case 0x8F: return Introducer::Ss3;
    case 0x90:                             // DCS
    case 0x98:                             // SOS
    case 0x9D:                             // OSC
    case 0x9E:                             // PM
    case 0x9F: return Introducer::String;  // APC
    default: return Introducer::None;
    }
}

Introducer introducerAfterEscape(char next) {
    switch (next) {
    case '[': return Introducer::Csi;
    case 'O': return Introducer::Ss3;
    case 'P':
    case 'X':
    case ']':
    case '^':
    case '_': return Introducer::String;
    default: return Introducer::None;
    }
}

// What the bytes held hold first: whole, or begun and what it is when no
// more comes.
struct Piece {
    std::size_t length;
    TypedInput input;
    bool whole;
};

constexpr TypedInput keySequence{TypedInput::Kind::KeySequence};
constexpr TypedInput report{TypedInput::Kind::Report};

// A control sequence from its first byte after the introducer: parameter
// bytes, intermediate bytes, one final byte. A byte that no sequence holds
// ends it unfinished and starts the next input.
Piece controlSequence(std::string_view held, std::size_t start) {
    std::size_t at = start;
    while (at < held.size() && inRange(held[at], 0x30, 0x3F)) ++at;
    const bool parameters = at > start;
    while (at < held.size() && inRange(held[at], 0x20, 0x2F)) ++at;
    const bool bare = at == start;
    if (at == held.size()) return {held.size(), keySequence, false};
    const char final = held[at];
    if (!inRange(final, 0x40, 0x7E)) return {at, keySequence, true};
    const std::size_t length = at + 1;
    // X10 mouse report: button, column and row follow as one byte each.
    if (bare && final == 'M') return {std::min(length + 3, held.size()), report, held.size() >= length + 3};
    // The Linux console's function keys: ESC [ [ and a letter.
    if (bare && final == '[') return {std::min(length + 1, held.size()), keySequence, held.size() >= length + 1};
    // Mouse reports with parameters (SGR, urxvt), focus in and out.
    if ((parameters && (final == 'M' || final == 'm')) || (bare && (final == 'I' || final == 'O'))) {
        return {length, report, true};
    }
    return {length, keySequence, true};
}

// SS3 and its one final byte; older terminals put modifier digits between.
Piece singleShift(std::string_view held, std::size_t start) {
    std::size_t at = start;
    while (at < held.size() && inRange(held[at], 0x30, 0x3F)) ++at;
    if (at == held.size()) return {held.size(), keySequence, false};
    if (!inRange(held[at], 0x40, 0x7E)) return {at, keySequence, true};
    // The keypad's Enter in application mode.
    if (at == start && held[at] == 'M') return {at + 1, TypedInput{TypedInput::Kind::Character, U'\r'}, true};
    return {at + 1, keySequence, true};
}

// A string control up to BEL or ST (ESC \, or the byte 0x9C).
Piece controlString(std::string_view held, std::size_t start) {
    for (std::size_t at = start; at < held.size(); ++at) {
        const auto byte = static_cast<unsigned char>(held[at]);
        if (byte == 0x07 || byte == 0x9C) return {at + 1, report, true};
        if (byte == escape) {
            if (at + 1 == held.size()) return {held.size(), report, false};
            return {held[at + 1] == '\\' ? at + 2 : at, report, true};
        }
        if (at - start >= longestString) return {at, report, true};
    }
    return {held.size(), report, false};
}

Piece sequenceAfter(Introducer introducer, std::string_view held, std::size_t start) {
    switch (introducer) {
    case Introducer::Csi: return controlSequence(held, start);
    case Introducer::Ss3: return singleShift(held, start);
    case Introducer::String: return controlString(held, start);
    case Introducer::None: break;
    }
    return {start, keySequence, true};
}

Piece afterEscape(std::string_view held) {
    if (held.size() == 1) return {1, TypedInput{TypedInput::Kind::Escape}, false};
    // Two Escapes: the first stands alone, the second starts anew.
    if (held[1] == escape) return {1, TypedInput{TypedInput::Kind::Escape}, true};
    if (const Introducer introducer = introducerAfterEscape(held[1]); introducer != Introducer::None) {
        return sequenceAfter(introducer, held, 2);
    }
    // Alt with a key: Escape and one character.
    const Decoded next = decodeCharacter(held.substr(1));
    if (next.status == Decoded::Status::Incomplete) return {held.size(), keySequence, false};
    return {1 + next.length, keySequence, true};
}

Piece firstPiece(std::string_view held) {
    if (held[0] == escape) return afterEscape(held);
    const Decoded first = decodeCharacter(held);
    switch (first.status) {
    case Decoded::Status::Incomplete: return {held.size(), TypedInput{TypedInput::Kind::Undecodable}, false};
    case Decoded::Status::Invalid:
        if (const Introducer introducer = introducerFor(static_cast<unsigned char>(held[0]));
            introducer != Introducer::None) {
            return sequenceAfter(introducer, held, 1);
        }
        return {1, TypedInput{TypedInput::Kind::Undecodable}, true};
    case Decoded::Status::Character: break;
    }
    if (const Introducer introducer = introducerFor(first.character); introducer != Introducer::None) {
        return sequenceAfter(introducer, held, first.length);
    }
    return {first.length, TypedInput{TypedInput::Kind::Character, first.character}, true};
}

}  // namespace

void KeyDecoder::add(std::string_view bytes, Millis arrival) {
    if (bytes.empty()) return;
    held_.append(bytes);
    lastArrival_ = arrival;
}

std::optional<TypedInput> KeyDecoder::take(Millis now) {
    if (held_.empty()) return std::nullopt;
    const Piece piece = firstPiece(held_);
    if (!piece.whole && now < *decidesAt()) return std::nullopt;
    held_.erase(0, piece.length);
    return piece.input;
}

std::optional<Millis> KeyDecoder::decidesAt() const {
    if (held_.empty()) return std::nullopt;
    const Piece piece = firstPiece(held_);
    if (piece.whole) return lastArrival_;
    return lastArrival_ + (piece.input.kind == TypedInput::Kind::Escape ? escapeDelay : sequenceGap);
}

void KeyDecoder::clear() { held_.clear(); }

}  // namespace kelpin
