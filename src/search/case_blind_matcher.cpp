#include "search/case_blind_matcher.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <numeric>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace kelpin {

namespace {

bool isLowerLetter(unsigned char c) { return c >= 'a' && c <= 'z'; }
bool isUpperLetter(unsigned char c) { return c >= 'A' && c <= 'Z'; }

// How often a folded byte turns up in a file list, roughly: blanks pad every
// line, digits fill the size and date columns, letters go by English text.
int commonness(unsigned char c) {
    static constexpr int letters[26] = {82, 15, 28, 43, 127, 22, 20, 61, 70, 2,  8, 40, 24,
                                        67, 75, 19, 1,  60,  63, 91, 28, 10, 24, 2, 20, 1};
    if (isUpperLetter(c)) return letters[c - 'A'];
    if (c == ' ') return 180;
    if (c >= '0' && c <= '9') return 50;
    if (c == '.' || c == '-' || c == '|') return 20;
    return 1;
}

}  // namespace

CaseBlindMatcher::CaseBlindMatcher(std::string_view needle, VectorWidth width) : width_(width) {
    for (char c : needle) {
        auto byte = static_cast<unsigned char>(c);
        if (isLowerLetter(byte)) byte = static_cast<unsigned char>(byte - 'a' + 'A');
        wanted_.push_back(byte);
        masks_.push_back(isUpperLetter(byte) ? 0xDF : 0xFF);
    }
    if (wanted_.size() < 2) return;
    std::vector<std::size_t> offsets(wanted_.size());
    std::iota(offsets.begin(), offsets.end(), std::size_t{0});
    std::stable_sort(offsets.begin(), offsets.end(),
                     [&](std::size_t a, std::size_t b) { return commonness(wanted_[a]) < commonness(wanted_[b]); });
    // Neighbours go together in words ("pr" in "printer"), so the second byte
    // is the rarest one not next to the first, where the needle has one.
    const std::size_t rarest = offsets[0];
    auto apart = std::find_if(offsets.begin() + 1, offsets.end(),
                              [&](std::size_t offset) { return offset + 1 != rarest && offset != rarest + 1; });
    const std::size_t other = apart != offsets.end() ? *apart : offsets[1];
    // Letters drawn evenly (names of random capitals) pass a filter on two
    // of them at one place in 676; a third, the rarest of the rest, cuts
    // that to one in 17,576.
    const auto rest = std::find_if(offsets.begin(), offsets.end(),
                                   [&](std::size_t offset) { return offset != rarest && offset != other; });
    filter_ = {rarest, other, rest != offsets.end() ? *rest : other};
}

bool CaseBlindMatcher::matchesAt(const unsigned char* place) const {
    for (std::size_t i = 0; i < wanted_.size(); ++i) {
        if ((place[i] & masks_[i]) != wanted_[i]) return false;
    }
    return true;
}

std::size_t CaseBlindMatcher::firstMatchAmong(const unsigned char* bytes, std::size_t base,
                                              std::uint64_t candidates) const {
    for (; candidates != 0; candidates &= candidates - 1) {
        const std::size_t place = base + static_cast<std::size_t>(std::countr_zero(candidates));
        if (matchesAt(bytes + place)) return place;
    }
    return std::string_view::npos;
}

std::size_t CaseBlindMatcher::find(std::string_view text) const {
    const std::size_t length = wanted_.size();
    if (length == 0) return 0;
    if (length > text.size()) return std::string_view::npos;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t lastStart = text.size() - length;
    std::size_t start = 0;
#if defined(__x86_64__)
    // The wide steps go as far as whole steps go; narrower ones do the rest.
    if (width_ >= VectorWidth::avx512) {
        if (const std::size_t found = findAvx512(bytes, lastStart, start); found != std::string_view::npos)
            return found;
    }
    if (width_ >= VectorWidth::avx2) {
        if (const std::size_t found = findAvx2(bytes, lastStart, start); found != std::string_view::npos) return found;
    }
    if (width_ >= VectorWidth::sse2) return findSse2(bytes, lastStart, start);
#endif
    for (; start <= lastStart; ++start) {
        if (matchesAt(bytes + start)) return start;
    }
    return std::string_view::npos;
}

#if defined(__x86_64__)
// Two vectors of 64 places a step, one branch for both.
__attribute__((target("avx512f,avx512bw"))) std::size_t CaseBlindMatcher::findAvx512(const unsigned char* bytes,
                                                                                     std::size_t lastStart,
                                                                                     std::size_t& start) const {
    constexpr std::size_t vector = 64;
    const Filter filter = filter_;
    auto repeated = [&](const std::vector<unsigned char>& perByte, std::size_t i)
        __attribute__((target("avx512f,avx512bw"))) {
        return _mm512_set1_epi8(static_cast<char>(perByte[filter[i]]));
    };
    const __m512i masks[] = {repeated(masks_, 0), repeated(masks_, 1), repeated(masks_, 2)};
    const __m512i wanted[] = {repeated(wanted_, 0), repeated(wanted_, 1), repeated(wanted_, 2)};
    auto passes = [&](std::size_t at, std::size_t i) __attribute__((target("avx512f,avx512bw"))) {
        return _mm512_cmpeq_epi8_mask(_mm512_and_si512(_mm512_loadu_si512(bytes + at + filter[i]), masks[i]),
                                      wanted[i]);
    };
    auto candidates = [&](std::size_t at) __attribute__((target("avx512f,avx512bw"))) {
        return passes(at, 0) & passes(at, 1) & passes(at, 2);
    };
    for (; start + 2 * vector - 1 <= lastStart; start += 2 * vector) {
        const std::uint64_t low = candidates(start);
        const std::uint64_t high = candidates(start + vector);
        if ((low | high) == 0) continue;
        if (const std::size_t found = firstMatchAmong(bytes, start, low); found != std::string_view::npos) return found;
        if (const std::size_t found = firstMatchAmong(bytes, start + vector, high); found != std::string_view::npos) {
            return found;
        }
    }
    return std::string_view::npos;
}

// Two vectors of 32 places a step, one branch for both.
__attribute__((target("avx2"))) std::size_t CaseBlindMatcher::findAvx2(const unsigned char* bytes,
                                                                       std::size_t lastStart,
                                                                       std::size_t& start) const {
    constexpr std::size_t vector = 32;
    const Filter filter = filter_;
    auto repeated = [&](const std::vector<unsigned char>& perByte, std::size_t i) __attribute__((target("avx2"))) {
        return _mm256_set1_epi8(static_cast<char>(perByte[filter[i]]));
    };
    const __m256i masks[] = {repeated(masks_, 0), repeated(masks_, 1), repeated(masks_, 2)};
    const __m256i wanted[] = {repeated(wanted_, 0), repeated(wanted_, 1), repeated(wanted_, 2)};
    auto passes = [&](std::size_t at, std::size_t i) __attribute__((target("avx2"))) {
        const __m256i there = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + at + filter[i]));
        return _mm256_cmpeq_epi8(_mm256_and_si256(there, masks[i]), wanted[i]);
    };
    auto candidates = [&](std::size_t at) __attribute__((target("avx2"))) {
        return _mm256_and_si256(_mm256_and_si256(passes(at, 0), passes(at, 1)), passes(at, 2));
    };
    for (; start + 2 * vector - 1 <= lastStart; start += 2 * vector) {
        const __m256i low = candidates(start);
        const __m256i high = candidates(start + vector);
        const __m256i either = _mm256_or_si256(low, high);
        if (_mm256_testz_si256(either, either)) continue;
        const std::uint64_t bits = static_cast<std::uint32_t>(_mm256_movemask_epi8(low)) |
                                   std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(high))} << 32;
        if (const std::size_t found = firstMatchAmong(bytes, start, bits); found != std::string_view::npos)
            return found;
    }
    return std::string_view::npos;
}

// 16 places a step to the last place: the last step is moved back to end at
// lastStart, and the places it shares with the one before are tested twice.
std::size_t CaseBlindMatcher::findSse2(const unsigned char* bytes, std::size_t lastStart, std::size_t start) const {
    constexpr std::size_t block = 16;
    if (lastStart < start + block - 1) {
        for (; start <= lastStart; ++start) {
            if (matchesAt(bytes + start)) return start;
        }
        return std::string_view::npos;
    }
    const Filter filter = filter_;
    auto repeated = [&](const std::vector<unsigned char>& perByte, std::size_t i) {
        return _mm_set1_epi8(static_cast<char>(perByte[filter[i]]));
    };
    const __m128i masks[] = {repeated(masks_, 0), repeated(masks_, 1), repeated(masks_, 2)};
    const __m128i wanted[] = {repeated(wanted_, 0), repeated(wanted_, 1), repeated(wanted_, 2)};
    auto passes = [&](std::size_t at, std::size_t i) {
        const __m128i there = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at + filter[i]));
        return _mm_cmpeq_epi8(_mm_and_si128(there, masks[i]), wanted[i]);
    };
    const std::size_t finalBlock = lastStart - (block - 1);
    for (;; start += block) {
        start = std::min(start, finalBlock);
        const __m128i candidates = _mm_and_si128(_mm_and_si128(passes(start, 0), passes(start, 1)), passes(start, 2));
        const auto bits = static_cast<std::uint32_t>(_mm_movemask_epi8(candidates));
        if (const std::size_t found = firstMatchAmong(bytes, start, bits); found != std::string_view::npos)
            return found;
        if (start == finalBlock) return std::string_view::npos;
    }
}
#endif

}  // namespace kelpin
