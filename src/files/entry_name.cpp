/*
 * Matches directory entry names to a component by decoding both to glyphs and, failing equality,
 * folding case. BestEntry ranks the entries offered one by one through matchEntry, which tries the
 * strictest test first and falls back on the same keys that entryKeys and componentKey give for
 * bulk lookups.
 */
#include "files/entry_name.h"

#include <algorithm>
#include <optional>

#include "console/code_page.h"
#include "console/letter_case.h"
#include "console/utf8.h"

namespace kelpin {

namespace {

std::u32string folded(std::u32string text) {
    std::ranges::transform(text, text.begin(), lowerCase);
    return text;
}

std::u32string glyphsOf(std::string_view bytes) {
    std::u32string glyphs;
    // Without the cast, bytes from 0x80 up would turn negative where char is signed.
    for (const char byte : bytes) glyphs.push_back(glyphOf(static_cast<unsigned char>(byte)));
    return glyphs;
}

}  // namespace

EntryMatch matchEntry(std::string_view component, std::string_view entry) {
    if (entry == component) return EntryMatch::Exact;
    const std::u32string glyphs = glyphsOf(component);
    const std::optional<std::u32string> utf8 = decodeUtf8(entry);
    if (utf8 && *utf8 == glyphs) return EntryMatch::SameGlyphs;
    const std::vector<std::u32string> keys = entryKeys(entry);
    // In code page 437, component byte 0x82 (é) meets entry bytes C3 89 (É in UTF-8) here, through
    // the entry's second key.
    return std::ranges::find(keys, folded(glyphs)) != keys.end() ? EntryMatch::WithoutCase : EntryMatch::None;
}

std::u32string componentKey(std::string_view component) { return folded(glyphsOf(component)); }

std::vector<std::u32string> entryKeys(std::string_view entry) {
    std::vector<std::u32string> keys{folded(glyphsOf(entry))};
    if (std::optional<std::u32string> utf8 = decodeUtf8(entry)) {
        std::u32string key = folded(std::move(*utf8));
        if (key != keys.front()) keys.push_back(std::move(key));
    }
    return keys;
}

bool BestEntry::offer(std::string_view entry) {
    const EntryMatch match = matchEntry(component_, entry);
    if (match == EntryMatch::Exact) {
        best_ = component_;
        bestMatch_ = match;
        return true;
    }
    // Relies on EntryMatch running from worst to best. An equal match is never None here, so best_
    // is set before it is read. Ties ignore the order of offers: for "Readme", "README" beats
    // "readme".
    if (match != EntryMatch::None && (match > bestMatch_ || (match == bestMatch_ && entry < *best_))) {
        best_ = std::string(entry);
        bestMatch_ = match;
    }
    return false;
}

std::string nameToMake(std::string_view component) {
    return localeUsesUtf8() ? pageInUse().toUtf8(component) : std::string(component);
}

}  // namespace kelpin
