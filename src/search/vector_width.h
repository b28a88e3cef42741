#pragma once

#include <vector>

namespace kelpin {

// How many bytes the search's scans compare in one step. Each scan has a
// version for every width and runs the widest this processor has; the tests
// run every width it has.
enum class VectorWidth { plain, sse2, avx2, avx512 };

VectorWidth widestVectorWidth();

// Narrowest first.
std::vector<VectorWidth> usableVectorWidths();

}  // namespace kelpin
