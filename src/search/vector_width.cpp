#include "search/vector_width.h"

namespace kelpin {

VectorWidth widestVectorWidth() {
#if defined(__x86_64__)
    static const VectorWidth widest = __builtin_cpu_supports("avx512bw")
                                          ? VectorWidth::avx512
                                          : (__builtin_cpu_supports("avx2") ? VectorWidth::avx2 : VectorWidth::sse2);
    return widest;
#else
    return VectorWidth::plain;
#endif
}

std::vector<VectorWidth> usableVectorWidths() {
    std::vector<VectorWidth> widths;
    for (const VectorWidth width : {VectorWidth::plain, VectorWidth::sse2, VectorWidth::avx2, VectorWidth::avx512}) {
        if (width <= widestVectorWidth()) widths.push_back(width);
    }
    return widths;
}

}  // namespace kelpin
