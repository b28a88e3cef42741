#include "files/path_resolver.h"

#include <cerrno>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <dirent.h>

#include "files/entry_name.h"
#include "files/posix_io.h"

namespace kelpin {

namespace {

bool isSeparator(char c) { return c == '/' || c == '\\'; }

// The non-empty parts between separators; doubled separators add nothing.
std::vector<std::string> components(const std::string& name) {
    std::vector<std::string> parts;
    std::string part;
    for (const char c : name) {
        if (!isSeparator(c)) {
            part += c;
        } else if (!part.empty()) {
            parts.push_back(std::move(part));
            part.clear();
        }
    }
    if (!part.empty()) parts.push_back(std::move(part));
    return parts;
}

// The entry of directory that component names: the exact one if it exists,
// otherwise the least in byte order of those that match it best (the same
// glyphs in UTF-8 before a match without regard to case); nullopt when none
// does. A directory that may be searched but not listed keeps the component
// as it is, and opening then decides.
std::optional<std::string> findEntry(const std::string& directory, const std::string& component,
                                     const std::string& name) {
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(directory.c_str()), ::closedir);
    if (!listing) {
        if (errno == EACCES) return component;
        throw fileError(name, errno);
    }
    BestEntry best(component);
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(listing.get());
        if (entry == nullptr) break;
        if (best.offer(entry->d_name)) return component;
    }
    if (errno != 0) throw fileError(name, errno);
    return best.best();
}

}  // namespace

std::string resolvePath(const std::string& name) {
    const std::vector<std::string> parts = components(name);
    std::string resolved = !name.empty() && isSeparator(name.front()) ? "/" : "";
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        std::string entry = part;
        if (part != "." && part != "..") {
            std::optional<std::string> found = findEntry(resolved.empty() ? "." : resolved, part, name);
            if (found) {
                entry = std::move(*found);
            } else if (i + 1 < parts.size()) {
                throw FileError(name, "no directory " + part);
            } else {
                entry = nameToMake(part);
            }
        }
        if (!resolved.empty() && resolved.back() != '/') resolved += '/';
        resolved += entry;
    }
    return resolved;
}

}  // namespace kelpin
