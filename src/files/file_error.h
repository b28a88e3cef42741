#pragma once

#include <stdexcept>
#include <string>

namespace kelpin {

// A file or device operation failed. Screens never handle it themselves: the
// screen loop sends it to the screen of the failure route in force, and the
// program names the file and the reason on standard error once it has ended.
class FileError : public std::runtime_error {
public:
    // name: the file as the program names it (empty where no file is meant);
    // reason: why it failed, as the system or the program says it.
    FileError(std::string name, std::string reason)
        : std::runtime_error(name.empty() ? reason : name + ": " + reason),
          name_(std::move(name)),
          reason_(std::move(reason)) {}

    const std::string& name() const { return name_; }
    const std::string& reason() const { return reason_; }

private:
    std::string name_;
    std::string reason_;
};

}  // namespace kelpin
