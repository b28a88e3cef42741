#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace kelpin {

// How many bytes the search's scans compare in one step. Each scan has a
// version for every width and runs the widest this processor has; the tests
// run every width it has.
enum class VectorWidth { plain, sse2, avx2, avx512 };

// The instruction sets a width's code is compiled for, and whether the
// system saves the registers they use.
struct CpuFeatures {
    bool sse2 = false;
    bool avx = false;
    bool avx2 = false;
    bool bmi = false;
    bool bmi2 = false;
    bool lzcnt = false;
    bool avx512f = false;
    bool avx512bw = false;
    bool ymmSaved = false;  // the system keeps the upper halves of the AVX registers
    bool zmmSaved = false;  // and the AVX-512 registers and masks
};

CpuFeatures detectedCpuFeatures();

// The widest width whose code runs on a processor with these features: the
// AVX2 and AVX-512 scans are compiled with BMI, BMI2 and LZCNT as well.
VectorWidth widestFor(const CpuFeatures& features);

// The width a KELPIN_VECTOR_WIDTH value names: plain, sse2, avx2 or avx512.
std::optional<VectorWidth> vectorWidthNamed(std::string_view name);

// The widest width capped by a KELPIN_VECTOR_WIDTH value (null when unset).
// A cap is never widened past what the processor has; a value that names no
// width caps nothing.
VectorWidth cappedWidth(VectorWidth widest, const char* setting);

// What this process runs: the widest its processor has, capped by
// KELPIN_VECTOR_WIDTH.
VectorWidth widestVectorWidth();

// Narrowest first, up to widestVectorWidth().
std::vector<VectorWidth> usableVectorWidths();

}  // namespace kelpin
