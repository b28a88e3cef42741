/*
 * Puts the outcome of each wanted file into words and tells whether all of them arrived. Both
 * functions only read outcome.result and outcome.why, so they are meant for after the copying has
 * filled these in.
 */
#include "program/copy_summary.h"

#include <algorithm>

#include "console/escaped_text.h"

namespace kelpin {

namespace {

// The kinds of files not copied, in the order the summary names them.
struct Shortfall {
    CopyResult result;
    std::string_view label;
};
// A result that is neither here nor counted in copySummary itself would go unmentioned in the
// line.
constexpr Shortfall shortfalls[] = {
    {CopyResult::notFound, "not found"},
    {CopyResult::notAFile, "not a file"},
    {CopyResult::refused, "refused"},
    {CopyResult::ambiguous, "under two headings"},
    {CopyResult::notInList, "not in the list"},
    {CopyResult::different, "not copied over a different file"},
    {CopyResult::failed, "failed"},
};

std::size_t countOf(const std::vector<WantedFile>& files, CopyResult result) {
    return static_cast<std::size_t>(
        std::ranges::count_if(files, [&](const WantedFile& file) { return file.outcome.result == result; }));
}

// A file's name, and why where that says more: a reason that begins with the
// name stands alone.
std::string shownName(const WantedFile& file) {
    const std::string& why = file.outcome.why;
    if (why.empty()) return escapedForTerminal(file.name);
    // For FOO.ARC, the reason "FOO.ARC: cannot read" is shown as it is, while "cannot read"
    // becomes "FOO.ARC (cannot read)".
    if (why.starts_with(file.name + ": ")) return escapedForTerminal(why);
    return escapedForTerminal(file.name) + " (" + escapedForTerminal(why) + ")";
}

}  // namespace

std::string copySummary(const std::vector<WantedFile>& files, std::string_view destination) {
    std::string summary =
        std::to_string(countOf(files, CopyResult::copied)) + " copied to " + escapedForTerminal(destination);
    if (const std::size_t there = countOf(files, CopyResult::alreadyThere); there > 0) {
        summary += ", " + std::to_string(there) + " already there";
    }
    for (const Shortfall& shortfall : shortfalls) {
        const std::size_t count = countOf(files, shortfall.result);
        if (count == 0) continue;
        summary += ", " + std::to_string(count) + " " + std::string(shortfall.label) + ":";
        // A space before the first name, a comma before each later one: "2 failed: A.ARC, B.ARC".
        const char* separator = " ";
        for (const WantedFile& file : files) {
            if (file.outcome.result != shortfall.result) continue;
            summary += separator + shownName(file);
            separator = ", ";
        }
    }
    return summary;
}

bool allCopied(const std::vector<WantedFile>& files) {
    // True for no files at all, so a copy with nothing tagged counts as complete.
    return std::ranges::all_of(files, [](const WantedFile& file) {
        return file.outcome.result == CopyResult::copied || file.outcome.result == CopyResult::alreadyThere;
    });
}

}  // namespace kelpin
