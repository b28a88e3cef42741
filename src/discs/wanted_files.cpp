#include "discs/wanted_files.h"

#include <algorithm>
#include <cerrno>
#include <functional>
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

// How well a file found at area and name fits the wanted one: as its least
// fitting folder or name does.
EntryMatch fitOf(std::span<const std::string> wantedArea, const std::string& wantedName,
                 std::span<const std::string> area, const std::string& name) {
    if (wantedArea.size() != area.size()) return EntryMatch::None;
    EntryMatch fit = matchEntry(wantedName, name);
    for (std::size_t i = 0; i < area.size() && fit != EntryMatch::None; ++i) {
        fit = std::min(fit, matchEntry(wantedArea[i], area[i]));
    }
    return fit;
}

// A file of an image, its folders and name, as one text.
std::string pathOf(std::span<const std::string> area, const std::string& name) {
    std::string path;
    for (const std::string& folder : area) path += folder + "/";
    return path + name;
}

// Which wanted file a file of an image is, and how well it fits.
struct Fitting {
    std::size_t index;
    EntryMatch fit;
};

// The best file of an image so far for a wanted file that it holds only
// otherwise than spelt: as a folder's entry is taken (files/entry_name.h),
// the best fitting, of those the least in byte order.
struct Candidate {
    EntryMatch fit;
    std::string path;

    bool fitsBetterThan(const Candidate& other) const {
        return fit > other.fit || (fit == other.fit && path < other.path);
    }
};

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

    // Copies the image's wanted files: in one walk those that it holds as
    // their lines and headings spell them; of a file it holds only otherwise
    // (without regard to case, another glyph encoding), the best fitting
    // one, in a second walk once the first has shown that no exact one follows.
    void copyFromImage(const Image& image) {
        std::unordered_multimap<std::u32string, InImage> byName;
        for (const InImage& file : image.files) byName.emplace(componentKey(wanted_[file.index].name), file);
        std::unordered_map<std::size_t, Candidate> best;
        std::size_t left = image.files.size();
        walkImage(image, [&](const DiscFile& found, const std::string& name) {
            const std::optional<Fitting> fitting = wantedFor(byName, name, found.area);
            if (!fitting) return false;
            if (fitting->fit != EntryMatch::Exact) {
                const Candidate offered{fitting->fit, pathOf(found.area, name)};
                const auto [known, first] = best.try_emplace(fitting->index, offered);
                if (!first && offered.fitsBetterThan(known->second)) known->second = offered;
                return false;
            }
            best.erase(fitting->index);
            copyFound(found, name, wanted_[fitting->index]);
            return --left == 0;
        });
        std::unordered_map<std::string, std::size_t> chosen;
        for (const auto& [index, candidate] : best) {
            if (isPending(wanted_[index])) chosen.emplace(candidate.path, index);
        }
        if (chosen.empty()) return;
        walkImage(image, [&](const DiscFile& found, const std::string& name) {
            const auto wantedHere = chosen.find(pathOf(found.area, name));
            if (wantedHere == chosen.end()) return false;
            copyFound(found, name, wanted_[wantedHere->second]);
            chosen.erase(wantedHere);
            return chosen.empty();
        });
    }

    // Walks the image, visiting each file with its name without a version,
    // until the visit says that nothing more is wanted. Damage fails the
    // image's files not yet copied, with the reason.
    void walkImage(const Image& image, const std::function<bool(const DiscFile&, const std::string&)>& visit) {
        DiscName disc;
        disc.kind = NameKind::image;
        disc.given = image.path;
        disc.path = image.path;
        disc.content = image.content;
        try {
            walkDisc(disc, [&](const DiscFile& found) {
                if (const int signal = pendingInterruptSignal(); signal != 0) throw Interrupted{signal};
                if (visit(found, std::string(withoutVersion(found.name)))) throw AllFound{};
            });
        } catch (const AllFound&) {
        } catch (const FileError& error) {
            for (const InImage& file : image.files) {
                if (isPending(wanted_[file.index])) wanted_[file.index].outcome = {CopyResult::failed, error.what()};
            }
        }
    }

    void copyFound(const DiscFile& found, const std::string& name, WantedFile& file) {
        if (std::optional<std::string> why = refusalOf(name)) {
            file.outcome = {CopyResult::refused, *why};
        } else {
            target_.copyBlocks(found.read, name, file.outcome);
        }
    }

    // The pending wanted file that a file of the image, by its name and area,
    // is, and how well it fits; none for none.
    std::optional<Fitting> wantedFor(const std::unordered_multimap<std::u32string, InImage>& byName,
                                     const std::string& name, std::span<const std::string> area) const {
        for (const std::u32string& key : entryKeys(name)) {
            const auto [first, last] = byName.equal_range(key);
            for (auto candidate = first; candidate != last; ++candidate) {
                const WantedFile& file = wanted_[candidate->second.index];
                if (!isPending(file)) continue;
                const std::span<const std::string> wantedArea = std::span(file.area).subspan(candidate->second.outside);
                const EntryMatch fit = fitOf(wantedArea, file.name, area, name);
                if (fit != EntryMatch::None) return Fitting{candidate->second.index, fit};
            }
        }
        return std::nullopt;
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
