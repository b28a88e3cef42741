#include "screens/browse/line_lengths.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace kelpin {

namespace {

constexpr std::size_t npos = std::string_view::npos;
constexpr std::size_t block = 64;

// Bit i set where byte i of the 64 at `bytes` equals `wanted`, 16 bytes a
// step (SSE2) or a byte at a time.
struct NarrowCompare {
    static std::uint64_t bytesEqual(const char* bytes, char wanted) {
#if defined(__SSE2__)
        const __m128i pattern = _mm_set1_epi8(wanted);
        auto part = [&](int index) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * index));
            return std::uint64_t{static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, pattern)))};
        };
        return part(0) | part(1) << 16 | part(2) << 32 | part(3) << 48;
#else
        std::uint64_t mask = 0;
        for (std::size_t i = 0; i < block; ++i) mask |= std::uint64_t{bytes[i] == wanted} << i;
        return mask;
#endif
    }
};

#if defined(__x86_64__)
// The same 32 bytes a step, where the processor has AVX2.
struct WideCompare {
    __attribute__((target("avx2"))) static std::uint64_t bytesEqual(const char* bytes, char wanted) {
        const __m256i pattern = _mm256_set1_epi8(wanted);
        auto part = [&](int index) __attribute__((target("avx2"))) {
            const __m256i chunk = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + 32 * index));
            return std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(chunk, pattern)))};
        };
        return part(0) | part(1) << 32;
    }
};
#endif

// The same for the `count` bytes of a block cut short by the region's start.
std::uint64_t someBytesEqual(const char* bytes, std::size_t count, char wanted) {
    std::uint64_t mask = 0;
    for (std::size_t i = 0; i < count; ++i) mask |= std::uint64_t{bytes[i] == wanted} << i;
    return mask;
}

// Bit i set where bits i to i + length - 1 of ones are all set, for a length
// of 1 to 64.
std::uint64_t runStarts(std::uint64_t ones, std::size_t length) {
    std::size_t covered = 1;
    while (covered * 2 <= length) {
        ones &= ones >> covered;
        covered *= 2;
    }
    if (covered < length) ones &= ones >> (length - covered);
    return ones;
}

int highestBit(std::uint64_t bits) { return 63 - __builtin_clzll(bits); }

// A line ends where its line end starts: at an LF, or at the CR of a CR LF
// (with lineFeedsOnly, at the LF alone). Going back a block of 64 bytes at a
// time, those bytes are bits of a mask, and a line's length is a run of clear
// bits; the latest run of at least `wanted` is found with a few shifts,
// without visiting the lines one by one. Returns where it ends, or npos.
template <typename Compare>
std::size_t latestRunAtLeast(std::string_view region, std::size_t wanted, bool lineFeedsOnly) {
    // Where the line being measured ends; the region's last byte is an LF.
    std::size_t lineEnd = region.size() - 1;
    std::size_t high = lineEnd;
    while (high > 0) {
        const std::size_t low = high >= block ? high - block : 0;
        const std::size_t count = high - low;
        const char* bytes = region.data() + low;
        const std::uint64_t lineFeeds =
            count == block ? Compare::bytesEqual(bytes, '\n') : someBytesEqual(bytes, count, '\n');
        std::uint64_t ends = lineFeeds;
        if (!lineFeedsOnly) {
            const std::uint64_t returns =
                count == block ? Compare::bytesEqual(bytes, '\r') : someBytesEqual(bytes, count, '\r');
            const std::uint64_t feedAbove = region[high] == '\n' ? std::uint64_t{1} << (count - 1) : 0;
            ends |= returns & ((lineFeeds >> 1) | feedAbove);
        }
        if (ends == 0) {
            if (lineEnd - low >= wanted) return lineEnd;
        } else {
            const int top = highestBit(ends);
            if (lineEnd - (low + static_cast<std::size_t>(top)) - 1 >= wanted) return lineEnd;
            if (wanted < block) {
                const std::uint64_t valid = count == block ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
                const std::uint64_t starts =
                    runStarts(~ends & valid, wanted) & ((std::uint64_t{1} << static_cast<unsigned>(top)) - 1);
                if (starts != 0) {
                    const int start = highestBit(starts);
                    const std::uint64_t endsAbove = ends & ~((std::uint64_t{2} << static_cast<unsigned>(start)) - 1);
                    return low + static_cast<std::size_t>(__builtin_ctzll(endsAbove));
                }
            }
            lineEnd = low + static_cast<std::size_t>(__builtin_ctzll(ends));
        }
        high = low;
    }
    // The first line runs from the region's start.
    return lineEnd >= wanted ? lineEnd : npos;
}

#if defined(__x86_64__)
// Flattened, so that the wide compares are inlined where AVX2 is allowed.
__attribute__((target("avx2"), flatten)) std::size_t latestRunAtLeastWide(std::string_view region, std::size_t wanted,
                                                                          bool lineFeedsOnly) {
    return latestRunAtLeast<WideCompare>(region, wanted, lineFeedsOnly);
}
#endif

std::size_t latestRunAtLeastHere(std::string_view region, std::size_t wanted, bool lineFeedsOnly) {
#if defined(__x86_64__)
    static const bool wide = __builtin_cpu_supports("avx2");
    if (wide) return latestRunAtLeastWide(region, wanted, lineFeedsOnly);
#endif
    return latestRunAtLeast<NarrowCompare>(region, wanted, lineFeedsOnly);
}

}  // namespace

std::size_t latestLineLongerThan(std::string_view region, std::size_t length) {
    const std::size_t wanted = length + 1;
    // A line at least a block long spans a whole block's worth of bytes
    // without an LF; looking at LFs alone, the CR of its CR LF can make it
    // look one byte longer than it is, so such a find is checked.
    const bool lineFeedsOnly = wanted >= block;
    while (!region.empty()) {
        const std::size_t found = latestRunAtLeastHere(region, wanted, lineFeedsOnly);
        if (found == npos || !lineFeedsOnly) return found;
        const std::size_t contentEnd = found > 0 && region[found - 1] == '\r' ? found - 1 : found;
        const void* before = ::memrchr(region.data(), '\n', found);
        const std::size_t start =
            before ? static_cast<std::size_t>(static_cast<const char*>(before) - region.data()) + 1 : 0;
        if (contentEnd - start > length) return contentEnd;
        region = region.substr(0, start);
    }
    return npos;
}

}  // namespace kelpin
