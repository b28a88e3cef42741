#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelpin {

// How well a directory entry's name fits one component of a built name. The
// component's bytes are in the code page in use (console/code_page.h); an
// entry's name is read both as UTF-8 (where it is that) and byte by byte in
// that page.
enum class EntryMatch {
    None,
    // Equal once letters are folded to one case (console/letter_case.h):
    // the ASCII letters and those beyond it, so the pairs of code page 437
    // such as é and É (0x82 and 0x90) and of 866 such as д and Д fold.
    WithoutCase,
    // The component's glyphs, spelt in UTF-8.
    SameGlyphs,
    // The same bytes.
    Exact,
};

EntryMatch matchEntry(std::string_view component, std::string_view entry);

// The keys under which names match without regard to case, so that many
// names can be looked up at once: a component has one, an entry one or two
// (read byte by byte as code page 437, and as UTF-8 where it is that). An
// entry matches a component at least WithoutCase exactly when one of its
// keys is the component's.
std::u32string componentKey(std::string_view component);
std::vector<std::u32string> entryKeys(std::string_view entry);

// The entry that fits a component best of those offered, as a directory's
// entry is taken for it: an exact one, else the least in byte order of those
// that match best.
class BestEntry {
public:
    explicit BestEntry(std::string_view component) : component_(component) {}
    // True when the entry is the component exactly: no other can fit better.
    bool offer(std::string_view entry);
    const std::optional<std::string>& best() const { return best_; }

private:
    std::string component_;
    std::optional<std::string> best_;
    EntryMatch bestMatch_ = EntryMatch::None;
};

// The name a new final component is made under: in UTF-8 where the locale
// is UTF-8, otherwise as built.
std::string nameToMake(std::string_view component);

}  // namespace kelpin
