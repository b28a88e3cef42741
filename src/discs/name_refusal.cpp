/*
 * Tests a name without its version against one rule after another and returns the first reason
 * that fits, worded to end a caller's message.
 */
#include "discs/name_refusal.h"

#include <algorithm>
#include <array>

#include "discs/list_names.h"

namespace kelpin {

namespace {

// The cast keeps bytes from 0x80 up, negative where char is signed, from counting as control
// bytes.
bool isControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == '\x7f'; }
bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// DOS takes a device's name with any extension, and blanks or dots after it.
bool namesDevice(std::string_view name) {
    // Without a dot, find gives npos and the whole name is the stem; "con .txt" leaves "con".
    std::string_view stem = name.substr(0, name.find('.'));
    while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
    static constexpr std::array<std::string_view, 5> devices = {"CON", "NUL", "PRN", "AUX", "CLOCK$"};
    if (std::ranges::any_of(devices, [&](std::string_view device) { return sameWithoutCase(stem, device); })) {
        return true;
    }
    const bool port =
        stem.size() == 4 && (sameWithoutCase(stem.substr(0, 3), "COM") || sameWithoutCase(stem.substr(0, 3), "LPT"));
    // COM0 and COM10 pass; port being true guarantees that stem[3] exists.
    return port && stem[3] >= '1' && stem[3] <= '9';
}

}  // namespace

std::optional<std::string> refusalOf(std::string_view name) {
    name = withoutVersion(name);
    if (name.empty()) return "an empty name";
    if (std::ranges::any_of(name, isControl)) return "a control byte";
    if (name.size() >= 2 && isAsciiLetter(name[0]) && name[1] == ':') return "a drive";
    if (name.find_first_of("/\\") != std::string_view::npos) return "a path";
    // Separators are refused above, so comparing the whole name is enough: "..a" passes.
    if (name == "..") return "the folder above";
    if (name == ".") return "the folder itself";
    if (namesDevice(name)) return "a DOS device";
    return std::nullopt;
}

}  // namespace kelpin
