/*
 * Points HOME at a folder under the current directory for an object's lifetime and works out where
 * tag files go inside it. The old values are read in the initialisers, before the constructor's
 * body changes them.
 */
#include "support/home_folder.h"

#include <cstdlib>
#include <filesystem>

namespace kelpin::test {

namespace {

// nullopt means unset, which restore must tell from a variable set to an empty string.
std::optional<std::string> variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

void restore(const char* name, const std::optional<std::string>& value) {
    if (value) {
        ::setenv(name, value->c_str(), 1);
    } else {
        ::unsetenv(name);
    }
}

}  // namespace

HomeFolder::HomeFolder()
    : path_((std::filesystem::current_path() / "home").string()),
      previousHome_(variable("HOME")),
      previousDataHome_(variable("XDG_DATA_HOME")) {
    std::filesystem::create_directory(path_);
    ::setenv("HOME", path_.c_str(), 1);
    ::unsetenv("XDG_DATA_HOME");
}

HomeFolder::~HomeFolder() {
    restore("HOME", previousHome_);
    restore("XDG_DATA_HOME", previousDataHome_);
}

// The list folder's path is rebuilt below kelpin/tags without its leading slash: "/mnt/RO" with
// FILES.TAG gives .local/share/kelpin/tags/mnt/RO/FILES.TAG under the home.
AppendPlace HomeFolder::tagPlace(const std::string& listFolder, const std::string& leaf) const {
    AppendPlace place{{}, path_ + "/.local/share", {"kelpin", "tags"}, leaf};
    for (const auto& folder : std::filesystem::path(listFolder).relative_path())
        place.folders.push_back(folder.string());
    place.name = place.dataHome;
    for (const std::string& folder : place.folders) place.name += "/" + folder;
    place.name += "/" + leaf;
    return place;
}

}  // namespace kelpin::test
