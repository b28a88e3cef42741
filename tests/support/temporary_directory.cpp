/*
 * Makes a uniquely named directory, enters it on request and undoes both on destruction. previous_
 * is set only on that request, which tells the destructor whether to move back.
 */
#include "support/temporary_directory.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <unistd.h>

#include "support/file_bytes.h"

namespace kelpin::test {

TemporaryDirectory::TemporaryDirectory() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/kelpin-test-XXXXXX";
    // mkdtemp replaces the X's in place, so afterwards pattern holds the real name.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
    }
    path_ = pattern;
}

// Once the delegated constructor has finished, the destructor runs even if this body throws, so
// the new directory is still removed.
TemporaryDirectory::TemporaryDirectory(AsCurrentDirectory) : TemporaryDirectory() {
    previous_ = std::filesystem::current_path().string();
    std::filesystem::current_path(path_);
}

TemporaryDirectory::~TemporaryDirectory() {
    std::error_code ignored;
    if (previous_) std::filesystem::current_path(*previous_, ignored);
    std::filesystem::remove_all(path_, ignored);
}

void TemporaryDirectory::writeFile(std::string_view name, std::string_view bytes) const {
    writeBytes(path_ + "/" + std::string(name), bytes);
}

std::string TemporaryDirectory::readFile(std::string_view name) const {
    return readBytes(path_ + "/" + std::string(name));
}

}  // namespace kelpin::test
