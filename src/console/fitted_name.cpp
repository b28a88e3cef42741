#include "console/fitted_name.h"

namespace kelpin {

std::string withNameFitted(std::string_view before, std::string_view name, std::string_view after, std::size_t width) {
    std::string text(before);
    const std::size_t around = before.size() + after.size();
    if (around + name.size() <= width) {
        text += name;
    } else {
        // Where even the mark leaves no room, the mark alone stands for the name.
        const std::size_t kept = width > around + shortenedMark.size() ? width - around - shortenedMark.size() : 0;
        text += shortenedMark;
        text += name.substr(name.size() - kept);
    }
    text += after;
    return text;
}

}  // namespace kelpin
