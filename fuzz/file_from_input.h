#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kelpin::fuzz {

// The file a fuzz input stands for. The first byte chooses how the rest
// becomes the file: odd means as it is; even means runs of (byte, count low,
// count high), so that a short input can make lines around the reader's
// buffer size. A run of CR or LF stays shorter than 4, so that a file holds
// no more lines than the input has bytes and each run stays quick. The file is at most `limit` bytes.
std::string fileFromInput(const std::uint8_t* data, std::size_t size, std::size_t limit);

// Past one refill of the reader's buffer, with room for lines read in
// pieces; more costs time without reaching other cases.
extern const std::size_t maxFileSize;

// Writes the bytes to a file of a directory made for this fuzz process (and
// removed when it ends); returns the file's path.
const std::string& writeFuzzFile(const std::string& bytes);

}  // namespace kelpin::fuzz
