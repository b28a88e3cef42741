#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/posix_io.h"

namespace kelpin {

// Where an appending handle keeps its file: beside the file it goes with,
// under the name the program built, or, where that folder cannot hold it, in
// the user's data folder ($XDG_DATA_HOME/kelpin/tags/ + the folder's absolute
// path + the file's name).
struct AppendPlace {
    // The name that reaches the file: as built when beside, else the path.
    std::string name;
    // In the user's data folder: that folder, taken as the user set it (links
    // followed); empty when beside.
    std::string dataHome;
    // Below dataHome: the folders down to the file, and its name.
    std::vector<std::string> folders;
    std::string leaf;
    // Beside, in a folder others may write in: a file made there is readable
    // by its owner alone.
    bool ownerOnly = false;
    // In the user's data folder though the list's folder could hold it: why
    // the file beside was passed over; empty otherwise.
    std::string whyNotBeside{};

    bool inUserData() const { return !dataHome.empty(); }
};

// Whether a folder, an absolute path without links, lies in /usr: read-only
// data by the file system standard whatever its permissions say (the
// installed sample list among them), which keeps only what its package put
// there, root's runs too.
bool isReadOnlyData(std::string_view absoluteFolder);

// The user's home folder: $HOME where it is an absolute path, else the one
// the password database names; "" when there is none. A database that
// cannot be read throws FileError for the file called name.
std::string homeFolder(const std::string& name);

// Where lines appended under name go: beside, under the name, when its
// folder can hold the file, is not read-only data, and no other user's file
// lies there in a folder others may write in (which anyone could have put
// there: it is neither read nor appended to) (a regular file there this user may append to, or
// a folder this user may make it in); else in the user's data folder. Whatever
// is beside and not a regular file stays there, to be refused as it opens.
AppendPlace placeForAppending(const std::string& name);

// The place other than the one in use for lines appended under name that
// holds the file from an earlier
// run, when the list's folder could hold it then and not now or the other way
// round; none when no regular file lies there. Beside the list it is the
// user's own, and never in read-only data.
std::optional<AppendPlace> otherPlaceHolding(const AppendPlace& inUse, const std::string& name);

// The folder that holds the file of a place in the user's data folder. The
// data folder is made as needed; below it each folder is entered without
// following a symbolic link, made with mode 0700 when missing, and must be
// the user's own, so that nobody else can point the file elsewhere.
UniqueFd openUserDataFolder(const AppendPlace& place);

}  // namespace kelpin
