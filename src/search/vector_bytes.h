#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace kelpin {

// The byte compares of the search's scans, one type per VectorWidth: the
// scans are templates over these and written once. Every operation takes
// and gives plain values (addresses, bit masks), never a vector: code
// compiled without a width's instruction set may call it, and only a caller
// built for the width (with flatten) inlines it into one loop.
//
//   size               bytes compared in one step
//   equalBits(at, c)   bit i set where byte i from `at` equals c
//   atLeastBits(at, n) bit i set where byte i from `at`, unsigned, is n or more
//   passing(at, f)     bit i set where place at + i passes the filter f
//   anyPassing(at, f)  whether any of the 2 * size places from `at` on
//                      passes f: two steps, one branch
//                      (both on the filter's first Count offsets, 2 or 3)
//   fourBlocksAtOnce   whether the line-length scan tests four blocks' masks
//                      at once, in the vector unit
//   endingBits(at, e, b)  bit i set where byte i from `at` is e, or is b with
//                      e right after it (the byte after the step is read
//                      too); the widths whose steps the matcher takes
//                      line ends in (AVX2, AVX-512)
//
// The bytes compared for come in as values: this layer knows no line rules.
// PlainBytes (eight bytes a word) has what the line-length scan needs; the
// matcher's plain width compares a place at a time instead.

// The case-blind matcher's filter: at each of three needle offsets, a text
// byte and-ed with its mask must equal the wanted byte. The wide steps test
// the first `count`: two bytes rare enough pass seldom enough alone.
struct ByteFilter {
    std::array<std::size_t, 3> offsets{};
    std::array<unsigned char, 3> masks{};
    std::array<unsigned char, 3> wanted{};
    std::size_t count = 3;
};

struct PlainBytes {
    static constexpr std::size_t size = 8;
    static constexpr bool fourBlocksAtOnce = false;
    // A byte's top bit is set where it equals `wanted`, exactly (no carry
    // runs from one byte into the next), then the eight top bits are gathered
    // into one byte by a multiplication.
    static std::uint64_t equalBits(const void* at, char wanted) {
        constexpr std::uint64_t lows = 0x7F7F7F7F7F7F7F7F;
        const std::uint64_t pattern = 0x0101010101010101 * static_cast<unsigned char>(wanted);
        std::uint64_t value;
        std::memcpy(&value, at, 8);
        const std::uint64_t differs = value ^ pattern;
        const std::uint64_t equalTops = ~(((differs & lows) + lows) | differs) & ~lows;
        return (equalTops >> 7) * 0x0102040810204080 >> 56;
    }
    static std::uint64_t atLeastBits(const void* at, unsigned char least) {
        const auto* bytes = static_cast<const unsigned char*>(at);
        std::uint64_t bits = 0;
        for (std::size_t i = 0; i < size; ++i) bits |= std::uint64_t{bytes[i] >= least} << i;
        return bits;
    }
};

#if defined(__x86_64__)
struct Sse2Bytes {
    static constexpr std::size_t size = 16;
    static constexpr bool fourBlocksAtOnce = false;
    static std::uint64_t equalBits(const void* at, char wanted) {
        return bits(_mm_cmpeq_epi8(load(at, 0), _mm_set1_epi8(wanted)));
    }
    static std::uint64_t atLeastBits(const void* at, unsigned char least) {
        const __m128i bytes = load(at, 0);
        return bits(_mm_cmpeq_epi8(_mm_max_epu8(bytes, _mm_set1_epi8(static_cast<char>(least))), bytes));
    }
    template <std::size_t Count = 3>
    static std::uint64_t passing(const unsigned char* at, const ByteFilter& filter) {
        return bits(passes<Count>(at, filter));
    }
    template <std::size_t Count = 3>
    static bool anyPassing(const unsigned char* at, const ByteFilter& filter) {
        return bits(_mm_or_si128(passes<Count>(at, filter), passes<Count>(at + size, filter))) != 0;
    }

private:
    static __m128i load(const void* at, std::size_t offset) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(static_cast<const unsigned char*>(at) + offset));
    }
    template <std::size_t Count>
    static __m128i passes(const unsigned char* at, const ByteFilter& f) {
        auto one = [&](int i) {
            const __m128i masked = _mm_and_si128(load(at, f.offsets[i]), _mm_set1_epi8(static_cast<char>(f.masks[i])));
            return _mm_cmpeq_epi8(masked, _mm_set1_epi8(static_cast<char>(f.wanted[i])));
        };
        const __m128i two = _mm_and_si128(one(0), one(1));
        if constexpr (Count == 2) return two;
        return _mm_and_si128(two, one(2));
    }
    static std::uint64_t bits(__m128i bytes) { return static_cast<std::uint16_t>(_mm_movemask_epi8(bytes)); }
};

#define KELPIN_AVX2 __attribute__((target("avx2")))
struct Avx2Bytes {
    static constexpr std::size_t size = 32;
    static constexpr bool fourBlocksAtOnce = true;
    KELPIN_AVX2 static std::uint64_t equalBits(const void* at, char wanted) {
        return bits(_mm256_cmpeq_epi8(load(at, 0), _mm256_set1_epi8(wanted)));
    }
    KELPIN_AVX2 static std::uint64_t atLeastBits(const void* at, unsigned char least) {
        const __m256i bytes = load(at, 0);
        return bits(_mm256_cmpeq_epi8(_mm256_max_epu8(bytes, _mm256_set1_epi8(static_cast<char>(least))), bytes));
    }
    KELPIN_AVX2 static std::uint64_t endingBits(const void* at, char ending, char before) {
        const __m256i bytes = load(at, 0);
        const __m256i endingNext = _mm256_cmpeq_epi8(load(at, 1), _mm256_set1_epi8(ending));
        const __m256i beforeEnding = _mm256_and_si256(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(before)), endingNext);
        return bits(_mm256_or_si256(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(ending)), beforeEnding));
    }
    template <std::size_t Count = 3>
    KELPIN_AVX2 static std::uint64_t passing(const unsigned char* at, const ByteFilter& filter) {
        return bits(passes<Count>(at, filter));
    }
    template <std::size_t Count = 3>
    KELPIN_AVX2 static bool anyPassing(const unsigned char* at, const ByteFilter& filter) {
        const __m256i either = _mm256_or_si256(passes<Count>(at, filter), passes<Count>(at + size, filter));
        return !_mm256_testz_si256(either, either);
    }

private:
    KELPIN_AVX2 static __m256i load(const void* at, std::size_t offset) {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(static_cast<const unsigned char*>(at) + offset));
    }
    template <std::size_t Count>
    KELPIN_AVX2 static __m256i passes(const unsigned char* at, const ByteFilter& f) {
        auto one = [&](int i) KELPIN_AVX2 {
            const __m256i masked =
                _mm256_and_si256(load(at, f.offsets[i]), _mm256_set1_epi8(static_cast<char>(f.masks[i])));
            return _mm256_cmpeq_epi8(masked, _mm256_set1_epi8(static_cast<char>(f.wanted[i])));
        };
        const __m256i two = _mm256_and_si256(one(0), one(1));
        if constexpr (Count == 2) return two;
        return _mm256_and_si256(two, one(2));
    }
    KELPIN_AVX2 static std::uint64_t bits(__m256i bytes) {
        return static_cast<std::uint32_t>(_mm256_movemask_epi8(bytes));
    }
};
#undef KELPIN_AVX2

#define KELPIN_AVX512 __attribute__((target("avx512f,avx512bw")))
struct Avx512Bytes {
    static constexpr std::size_t size = 64;
    static constexpr bool fourBlocksAtOnce = true;
    KELPIN_AVX512 static std::uint64_t equalBits(const void* at, char wanted) {
        return _mm512_cmpeq_epi8_mask(_mm512_loadu_si512(at), _mm512_set1_epi8(wanted));
    }
    KELPIN_AVX512 static std::uint64_t atLeastBits(const void* at, unsigned char least) {
        return _mm512_cmpge_epu8_mask(_mm512_loadu_si512(at), _mm512_set1_epi8(static_cast<char>(least)));
    }
    KELPIN_AVX512 static std::uint64_t endingBits(const void* at, char ending, char before) {
        const __m512i bytes = _mm512_loadu_si512(at);
        const __m512i next = _mm512_loadu_si512(static_cast<const unsigned char*>(at) + 1);
        return _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8(ending)) |
               (_mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8(before)) &
                _mm512_cmpeq_epi8_mask(next, _mm512_set1_epi8(ending)));
    }
    template <std::size_t Count = 3>
    KELPIN_AVX512 static std::uint64_t passing(const unsigned char* at, const ByteFilter& f) {
        auto one = [&](int i) KELPIN_AVX512 {
            const __m512i masked = _mm512_and_si512(_mm512_loadu_si512(at + f.offsets[i]),
                                                    _mm512_set1_epi8(static_cast<char>(f.masks[i])));
            return _mm512_cmpeq_epi8_mask(masked, _mm512_set1_epi8(static_cast<char>(f.wanted[i])));
        };
        const std::uint64_t two = one(0) & one(1);
        if constexpr (Count == 2) return two;
        return two & one(2);
    }
    template <std::size_t Count = 3>
    KELPIN_AVX512 static bool anyPassing(const unsigned char* at, const ByteFilter& filter) {
        return (passing<Count>(at, filter) | passing<Count>(at + size, filter)) != 0;
    }
};
#undef KELPIN_AVX512
#endif

// The bits of a step (as equalBits gives them) for the 64 bytes at `bytes`.
template <typename Bytes, typename Step>
std::uint64_t blockBits(const void* bytes, Step step) {
    const auto* at = static_cast<const unsigned char*>(bytes);
    return [&]<std::size_t... index>(std::index_sequence<index...>) {
        return ((step(at + index * Bytes::size) << (index * Bytes::size)) | ...);
    }
    (std::make_index_sequence<64 / Bytes::size>{});
}

// Bit i set where byte i of the 64 at `bytes` equals `wanted`.
template <typename Bytes>
std::uint64_t blockEqualBits(const char* bytes, char wanted) {
    return blockBits<Bytes>(bytes, [&](const void* at) { return Bytes::equalBits(at, wanted); });
}

// The same for `count` bytes, up to 64: a block cut short.
template <typename Bytes>
std::uint64_t someEqualBits(const char* bytes, std::size_t count, char wanted) {
    if (count == 64) return blockEqualBits<Bytes>(bytes, wanted);
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < count; ++i) bits |= std::uint64_t{bytes[i] == wanted} << i;
    return bits;
}

// Bit i set where byte i of the 64 at `bytes` is `ending`, or `before` with
// `ending` after it (the byte after them is read too).
template <typename Bytes>
std::uint64_t blockEndingBits(const char* bytes, char ending, char before) {
    return blockBits<Bytes>(bytes, [&](const void* at) { return Bytes::endingBits(at, ending, before); });
}

// Bit i set where byte i of the 64 at `bytes`, unsigned, is `least` or more.
template <typename Bytes>
std::uint64_t blockAtLeastBits(const void* bytes, unsigned char least) {
    return blockBits<Bytes>(bytes, [&](const void* at) { return Bytes::atLeastBits(at, least); });
}

}  // namespace kelpin
