/*
 * Writes and reads whole files in binary mode, naming the path in what it throws.
 */
#include "support/file_bytes.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace kelpin::test {

void writeBytes(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Small writes may still sit in the buffer; flushing brings out their errors, and a failed
    // open shows here too.
    if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace kelpin::test
