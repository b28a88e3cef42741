#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kelpin::bench {

// How big the lists are: the full sizes by default, smaller ones with
// BENCH_QUICK=1 for trying the benchmark out (not for judging the goals).
struct Sizes {
    bool quick;
    int runs;
    std::uint64_t realisticBytes;
    std::uint64_t europeanBytes;  // the realistic lines in code page 437
    std::uint64_t emptyLines;
    std::uint64_t twelveCharacterBytes;
    std::uint64_t nearMissBytes;
    std::uint64_t oneLineBytes;
    std::uint64_t largeListBytes;  // the large list of the memory comparison
    std::uint64_t smallListBytes;
    std::uint64_t longLineBytes;
    std::uint64_t longLineCount;
    std::uint64_t hugeLineBytes;
    int idleSeconds;
};
Sizes sizesFromEnvironment();

// The goals, each with what was measured, printed together at the end.
class Report {
public:
    void goal(const std::string& goal, const std::string& measured, bool met);
    // Prints every goal; true when all are met.
    bool print() const;

private:
    struct Line {
        std::string goal, measured;
        bool met;
    };
    std::vector<Line> lines_;
};

double median(std::vector<double> values);
// "1.00 GiB", "60.0 MiB", "512 KiB"
std::string sizeText(std::uint64_t bytes);
// printf into a std::string.
std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));

}  // namespace kelpin::bench
