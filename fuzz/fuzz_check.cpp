/*
 * Names the broken property on stderr, then ends the process through abort.
 */
#include "fuzz_check.h"

#include <cstdio>
#include <cstdlib>

namespace kelpin::fuzz {

void fail(std::string_view what) {
    std::fprintf(stderr, "property broken: %.*s\n", static_cast<int>(what.size()), what.data());
    std::abort();
}

}  // namespace kelpin::fuzz
