#include "discs/wanted_files.h"

#include <cerrno>
#include <map>
#include <optional>
#include <span>
#include <unordered_map>

#include <fcntl.h>
#include <sys/stat.h>

#include "console/terminal.h"
#include "console/terminal_signals.h"
#include "discs/content_kind.h"
#include "discs/folder_entries.h"
#include "discs/list_names.h"
#include "discs/name_refusal.h"
#include "files/entry_name.h"
#include "files/file_error.h"
#include "files/posix_io.h"

namespace kelpin {

namespace {

// A wanted file found to lie in an image: its index, and how many of its
// area's folders lie outside the image.
struct InImage {
    std::size_t index;
    std::size_t outside;
};

struct Image {
    std::string path;
    ContentKind content = ContentKind::isoImage;
    std::vector<InImage> files;
};

// Thrown from an image's walk once nothing more is wanted from it.
struct AllFound {};

bool isPending(const WantedFile& file) { return file.outcome.result == CopyResult::pending; }

bool areaMatches(std::span<const std::string> wanted, std::span<const std::string> found) {
    if (wanted.size() != found.size()) return false;
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        if (matchEntry(wanted[i], found[i]) == EntryMatch::None) return false;
    }
    return true;
}

// The first reason to refuse the file's name or one of its area's folders.
std::optional<std::string> refusalFor(const WantedFile& file) {
    for (const std::string& folder : file.area) {
        if (std::optional<std::string> why = refusalOf(folder)) return "its area holds " + *why;
    }
    return refusalOf(file.name);
}

class WantedCopy {
public:
    WantedCopy(const DiscName& source, std::vector<WantedFile>& wanted, CopyTarget& target)
        : source_(source), wanted_(wanted), target_(target) {}

    void run() {
        for (WantedFile& file : wanted_) {
            if (!isPending(file)) continue;
            if (std::optional<std::string> why = refusalFor(file)) file.outcome = {CopyResult::refused, *why};
        }
        if (source_.kind == NameKind::image) {
            Image whole{source_.path, source_.content, {}};
            for (std::size_t i = 0; i < wanted_.size(); ++i) {
                if (isPending(wanted_[i])) whole.files.push_back({i, 0});
            }
            copyFromImage(whole);
        } else {
            copyFromFolders();
        }
        for (WantedFile& file : wanted_) {
            if (isPending(file)) file.outcome.result = CopyResult::notFound;
        }
    }

private:
    void copyFromFolders() {
        std::map<std::vector<std::string>, std::vector<std::size_t>> byArea;
        for (std::size_t i = 0; i < wanted_.size(); ++i) {
            if (isPending(wanted_[i])) byArea[wanted_[i].area].push_back(i);
        }
        std::map<std::string, Image> images;
        for (const auto& [area, indexes] : byArea) {
            try {
                copyFromArea(area, indexes, images);
            } catch (const FileError& error) {
                for (const std::size_t index : indexes) wanted_[index].outcome = {CopyResult::failed, error.what()};
            }
        }
        for (auto& [path, image] : images) copyFromImage(image);
    }

    // Finds the area's folder from the source's root and copies its files,
    // or, where the area passes into an image, leaves them to its walk.
    void copyFromArea(const std::vector<std::string>& area, const std::vector<std::size_t>& indexes,
                      std::map<std::string, Image>& images) {
        std::string path = source_.path;
        for (std::size_t depth = 0; depth < area.size(); ++depth) {
            const std::optional<std::string> entry = entriesAt(path).find(area[depth]);
            if (!entry) return;
            const std::string inner = path + "/" + *entry;
            struct stat status {};
            if (::stat(inner.c_str(), &status) != 0) return;
            if (S_ISREG(status.st_mode) && isImage(inner)) {
                // A shelf: the rest of the area lies inside the image.
                Image& image = images[inner];
                image.path = inner;
                for (const std::size_t index : indexes) image.files.push_back({index, depth + 1});
                return;
            }
            if (!S_ISDIR(status.st_mode)) return;
            path = inner;
        }
        for (const std::size_t index : indexes) copyFromFolder(path, wanted_[index]);
    }

    const FolderEntries& entriesAt(const std::string& path) {
        const auto known = folders_.find(path);
        if (known != folders_.end()) return known->second;
        const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!fd.valid()) throw fileError(path, errno);
        return folders_.emplace(path, FolderEntries(fd.get(), path)).first->second;
    }

    static bool isImage(const std::string& path) {
        const UniqueFd fd = openRegularFileForReading(path, path);
        return contentKindOf(fd.get(), path) == ContentKind::isoImage;
    }

    void copyFromFolder(const std::string& path, WantedFile& file) {
        const std::optional<std::string> entry = entriesAt(path).find(file.name);
        if (!entry) return;
        const std::string name(withoutVersion(*entry));
        const std::string found = path + "/" + *entry;
        struct stat status {};
        if (::stat(found.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
            file.outcome.result = CopyResult::notAFile;
        } else if (std::optional<std::string> why = refusalOf(name)) {
            file.outcome = {CopyResult::refused, *why};
        } else {
            try {
                const UniqueFd fd = openRegularFileForReading(found, name);
                target_.copyFile(fd.get(), name, file.outcome);
            } catch (const FileError& error) {
                file.outcome = {CopyResult::failed, error.what()};
            }
        }
    }

    void copyFromImage(const Image& image) {
        std::unordered_multimap<std::u32string, InImage> byName;
        for (const InImage& file : image.files) byName.emplace(componentKey(wanted_[file.index].name), file);
        std::size_t left = image.files.size();
        DiscName disc;
        disc.kind = NameKind::image;
        disc.given = image.path;
        disc.path = image.path;
        disc.content = image.content;
        try {
            walkDisc(disc, [&](const DiscFile& found) {
                if (const int signal = pendingInterruptSignal(); signal != 0) throw Interrupted{signal};
                const std::string name(withoutVersion(found.name));
                WantedFile* const file = wantedFor(byName, name, found.area);
                if (file == nullptr) return;
                if (std::optional<std::string> why = refusalOf(name)) {
                    file->outcome = {CopyResult::refused, *why};
                } else {
                    target_.copyBlocks(found.read, name, file->outcome);
                }
                if (--left == 0) throw AllFound{};
            });
        } catch (const AllFound&) {
        } catch (const FileError& error) {
            for (const InImage& file : image.files) {
                if (isPending(wanted_[file.index])) wanted_[file.index].outcome = {CopyResult::failed, error.what()};
            }
        }
    }

    // The pending wanted file that a file of the image, by its name and area,
    // is; null for none.
    WantedFile* wantedFor(const std::unordered_multimap<std::u32string, InImage>& byName, const std::string& name,
                          std::span<const std::string> area) {
        for (const std::u32string& key : entryKeys(name)) {
            const auto [first, last] = byName.equal_range(key);
            for (auto candidate = first; candidate != last; ++candidate) {
                WantedFile& file = wanted_[candidate->second.index];
                const std::span<const std::string> wantedArea(file.area);
                if (isPending(file) && matchEntry(file.name, name) != EntryMatch::None &&
                    areaMatches(wantedArea.subspan(candidate->second.outside), area)) {
                    return &file;
                }
            }
        }
        return nullptr;
    }

    const DiscName& source_;
    std::vector<WantedFile>& wanted_;
    CopyTarget& target_;
    std::map<std::string, FolderEntries> folders_;
};

}  // namespace

void copyWantedFiles(const DiscName& source, std::vector<WantedFile>& wanted, CopyTarget& target) {
    WantedCopy(source, wanted, target).run();
}

}  // namespace kelpin
