#pragma once

#include <string>
#include <string_view>

namespace kelpin {

// Text for standard output, gathered and written in large writes. A write
// that fails (a closed output, a full disk) throws std::runtime_error saying
// so: an answer that did not arrive is a failure, not a success. A reader
// that went away (a pipe closed) ends the program by SIGPIPE, as it would
// any filter.
class StandardOutput {
public:
    void add(std::string_view text) { pending_ += text; }
    // The text waiting to be written, for appending to in place.
    std::string& pending() { return pending_; }
    // Writes what waits once there is enough of it for one large write.
    void writeWhenFull();
    void flush();

private:
    std::string pending_;
};

}  // namespace kelpin
