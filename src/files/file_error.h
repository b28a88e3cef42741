#pragma once

#include <stdexcept>
#include <string>

namespace kelpin {

// A file or device operation failed. Screens never handle it themselves: the
// screen loop sends it to the screen of the failure route in force.
class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace kelpin
