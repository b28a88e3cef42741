#include "files/path_resolver.h"

#include <cerrno>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <dirent.h>

#include "files/posix_io.h"

namespace kelpin {

namespace {

bool isSeparator(char c) { return c == '/' || c == '\\'; }

// Only the ASCII letters have a case; every other byte stands for itself.
char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    }
    return true;
}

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
// otherwise the least in byte order of those equal to it without regard to
// case; nullopt when none is. A directory that may be searched but not
// listed keeps the component as it is, and opening then decides.
std::optional<std::string> findEntry(const std::string& directory, const std::string& component,
                                     const std::string& name) {
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(directory.c_str()), ::closedir);
    if (!listing) {
        if (errno == EACCES) return component;
        throw fileError(name, errno);
    }
    std::optional<std::string> best;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(listing.get());
        if (entry == nullptr) break;
        const std::string_view candidate = entry->d_name;
        if (candidate == component) return component;
        if (equalIgnoringCase(candidate, component) && (!best || candidate < *best)) {
            best = std::string(candidate);
        }
    }
    if (errno != 0) throw fileError(name, errno);
    return best;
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
                throw FileError(name + ": no directory " + part);
            }
        }
        if (!resolved.empty() && resolved.back() != '/') resolved += '/';
        resolved += entry;
    }
    return resolved;
}

}  // namespace kelpin
