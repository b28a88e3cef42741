/*
 * Picks the vector width for the search's scans from what the processor reports, what the system
 * saves and one environment variable. Detection only fills in flags; choosing a width from them
 * and capping it work on their arguments alone, so both can be tried with made-up processors. The
 * end of that chain is kept for the whole process and bounds the list of usable widths. The
 * comparisons rely on the enumerators standing from narrowest to widest.
 */
#include "search/vector_width.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#if defined(__x86_64__)
#include <cpuid.h>
#endif

namespace kelpin {

namespace {

#if defined(__x86_64__)
constexpr unsigned bit(unsigned number) { return 1U << number; }

// The register state the system saves on a context switch (XCR0).
std::uint64_t savedRegisterState() {
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return (std::uint64_t{high} << 32) | low;
}
#endif

}  // namespace

CpuFeatures detectedCpuFeatures() {
    CpuFeatures features;
#if defined(__x86_64__)
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) return features;
    features.sse2 = (edx & bit(26)) != 0;
    features.avx = (ecx & bit(28)) != 0;
    // Without this bit xgetbv faults, so it is not run; both saved flags then stay false and
    // nothing above SSE2 is chosen.
    if ((ecx & bit(27)) != 0) {  // the system enabled xgetbv
        const std::uint64_t saved = savedRegisterState();
        constexpr std::uint64_t sseAndAvx = 0x6;     // XMM, upper YMM
        constexpr std::uint64_t avx512State = 0xe0;  // opmask, upper ZMM 0-15, ZMM 16-31
        features.ymmSaved = (saved & sseAndAvx) == sseAndAvx;
        // All bits of a mask must be set: a state of 0x7 passes only the YMM test, 0xe7 passes
        // both.
        features.zmmSaved = features.ymmSaved && (saved & avx512State) == avx512State;
    }
    if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) != 0) {
        features.bmi = (ebx & bit(3)) != 0;
        features.avx2 = (ebx & bit(5)) != 0;
        features.bmi2 = (ebx & bit(8)) != 0;
        features.avx512f = (ebx & bit(16)) != 0;
        features.avx512bw = (ebx & bit(30)) != 0;
    }
    if (__get_cpuid(0x80000001, &eax, &ebx, &ecx, &edx) != 0) features.lzcnt = (ecx & bit(5)) != 0;
#endif
    return features;
}

VectorWidth widestFor(const CpuFeatures& f) {
#if defined(__x86_64__)
    const bool avx2 = f.sse2 && f.avx && f.avx2 && f.bmi && f.bmi2 && f.lzcnt && f.ymmSaved;
    if (avx2 && f.avx512f && f.avx512bw && f.zmmSaved) return VectorWidth::avx512;
    if (avx2) return VectorWidth::avx2;
    if (f.sse2) return VectorWidth::sse2;
#else
    (void)f;
#endif
    return VectorWidth::plain;
}

std::optional<VectorWidth> vectorWidthNamed(std::string_view name) {
    if (name == "plain") return VectorWidth::plain;
    if (name == "sse2") return VectorWidth::sse2;
    if (name == "avx2") return VectorWidth::avx2;
    if (name == "avx512") return VectorWidth::avx512;
    return std::nullopt;
}

VectorWidth cappedWidth(VectorWidth widest, const char* setting) {
    if (setting == nullptr) return widest;
    const std::optional<VectorWidth> cap = vectorWidthNamed(setting);
    // The lower enumerator wins: avx512 capped by sse2 gives sse2, while sse2 capped by avx512
    // stays sse2.
    return cap ? std::min(widest, *cap) : widest;
}

VectorWidth widestVectorWidth() {
    // Worked out on the first call only, so changing the variable later has no effect in this
    // process.
    static const VectorWidth widest = cappedWidth(widestFor(detectedCpuFeatures()), std::getenv("KELPIN_VECTOR_WIDTH"));
    return widest;
}

std::vector<VectorWidth> usableVectorWidths() {
    std::vector<VectorWidth> widths;
    for (const VectorWidth width : {VectorWidth::plain, VectorWidth::sse2, VectorWidth::avx2, VectorWidth::avx512}) {
        if (width <= widestVectorWidth()) widths.push_back(width);
    }
    return widths;
}

}  // namespace kelpin
