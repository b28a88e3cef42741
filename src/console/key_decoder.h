#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "console/terminal.h"

namespace kelpin {

// One whole piece of what a terminal sent for the keys typed on it.
struct TypedInput {
    enum class Kind {
        Character,    // a character of the locale's encoding, control characters included
        Escape,       // Escape alone
        KeySequence,  // an escape sequence a key sends (cursor keys, function keys, Alt with a key)
        Report,       // a sequence no key sends: a mouse report, focus in or out, a string
        Undecodable,  // bytes that are no character of the locale's encoding
    };
    Kind kind;
    char32_t character = 0;  // of a Character
    bool operator==(const TypedInput&) const = default;
};

// Splits the bytes a terminal sends into characters (decoded as the current
// LC_CTYPE says) and whole escape sequences, whether a terminal description
// knows them or not: CSI with its parameters and intermediates (X10 mouse
// reports with their three bytes, the Linux console's ESC [ [ letter), SS3,
// Alt with a key (ESC and one character), the string controls up to their
// terminator (DCS, OSC, SOS, PM, APC), and the same with the 8-bit
// introducers. No byte of a sequence ever comes out as a character, except
// the keypad's Enter in application mode (ESC O M), which is Enter.
//
// Time tells Escape alone from the start of a sequence: an Escape that
// nothing follows for escapeDelay is Escape alone; a sequence or character
// begun but not finished for sequenceGap is dropped whole.
class KeyDecoder {
public:
    static constexpr Millis escapeDelay = 25;
    static constexpr Millis sequenceGap = 100;

    // Bytes as they arrived, at that time.
    void add(std::string_view bytes, Millis arrival);
    // The next whole input, deciding what has waited long enough by now.
    std::optional<TypedInput> take(Millis now);
    // When take() decides what it holds without more bytes; nothing when it
    // holds nothing undecided.
    std::optional<Millis> decidesAt() const;
    // Forgets every byte held.
    void clear();

private:
    std::string held_;
    Millis lastArrival_ = 0;
};

}  // namespace kelpin
