/*
 * Sends gathered text to standard output, once enough waits or on demand.
 */
#include "program/standard_output.h"

#include <cstring>
#include <stdexcept>

#include <unistd.h>

#include "files/posix_io.h"

namespace kelpin {

namespace {

constexpr std::size_t fullSize = 64 * 1024;

}  // namespace

void StandardOutput::writeWhenFull() {
    if (pending_.size() >= fullSize) flush();
}

void StandardOutput::flush() {
    const WriteOutcome outcome = writeAll(STDOUT_FILENO, pending_);
    // Cleared before the error check, so a later flush does not send text again after a failure.
    pending_.clear();
    if (outcome.error != 0) {
        throw std::runtime_error(std::string("cannot write to standard output: ") + std::strerror(outcome.error));
    }
}

}  // namespace kelpin
