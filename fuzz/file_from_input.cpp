/*
 * Turns fuzz input into file content and puts that content on disk. The expansion depends on its
 * arguments alone, while the writer sets up its directory on the first call and then overwrites
 * the same path, so one input's file is gone once the next is written.
 */
#include "file_from_input.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include <stdlib.h>

#include "files/line_reader.h"
#include "files/text_file.h"
#include "fuzz_check.h"
#include "support/file_bytes.h"

namespace kelpin::fuzz {

const std::size_t maxFileSize = LineReader::bufferSize + 128 * 1024;

std::string fileFromInput(const std::uint8_t* data, std::size_t size, std::size_t limit) {
    if (size == 0) return {};
    const auto* rest = reinterpret_cast<const char*>(data + 1);
    if (data[0] % 2 == 1) return std::string(rest, std::min(size - 1, limit));
    std::string bytes;
    // The bytes 'A', 0, 1 give 256 times 'A'; one or two bytes left over at the end are ignored.
    for (std::size_t at = 1; at + 2 < size && bytes.size() < limit; at += 3) {
        const char byte = static_cast<char>(data[at]);
        std::size_t count = data[at + 1] | std::size_t{data[at + 2]} << 8;
        if (byte == '\n' || byte == '\r') count %= 4;
        bytes.append(std::min(count, limit - bytes.size()), byte);
    }
    return bytes;
}

namespace {

std::string workDirectory;

void removeWorkDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(workDirectory, ignored);
}

}  // namespace

const std::string& writeFuzzFile(const std::string& bytes) {
    static const std::string path = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "kelpin-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) fail("cannot make a work directory");
        workDirectory = pattern;
        // Registered after workDirectory was constructed, so the removal runs before that string
        // is destroyed.
        std::atexit(removeWorkDirectory);
        return workDirectory + "/LIST.TXT";
    }();
    test::writeBytes(path, bytes);
    return path;
}

}  // namespace kelpin::fuzz
