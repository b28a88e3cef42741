#pragma once

namespace kelpin::test {

// Whether this build runs under the address sanitizer, whose signal
// handlers, quarantine and reserved address space some tests allow for.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool addressSanitizer = true;
#else
inline constexpr bool addressSanitizer = false;
#endif

}  // namespace kelpin::test
