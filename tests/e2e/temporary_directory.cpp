/*
 * Makes a fresh directory, writes and reads whole files in it byte for byte, and removes it with
 * its contents on destruction.
 */
#include "temporary_directory.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace kelpin::e2e {

TemporaryDirectory::TemporaryDirectory() {
    const char* base = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset. mkdtemp fills in the X's in place, so pattern then holds
    // the real path.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/kelpin-e2e-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp " + pattern + ": " + std::strerror(errno));
    }
    path_ = pattern;
}

TemporaryDirectory::~TemporaryDirectory() {
    std::error_code ignored;
    // Failure goes into the error code, since an exception leaving a destructor would end the test
    // process.
    std::filesystem::remove_all(path_, ignored);
}

void TemporaryDirectory::writeFile(std::string_view name, std::string_view bytes) const {
    const std::string file = path_ + "/" + std::string(name);
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushing here also reports a failed open or write, which the stream's destructor would
    // swallow.
    if (!out.flush()) throw std::runtime_error("cannot write " + file);
}

std::string TemporaryDirectory::readFile(std::string_view name) const {
    const std::string file = path_ + "/" + std::string(name);
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + file);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace kelpin::e2e
