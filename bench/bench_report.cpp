/*
 * Chooses how much work the benchmarks do, collects goals with their verdicts, and holds the
 * number and text helpers the reports share. Report keeps outcomes in the order they arrive until
 * print lists them and returns the joint verdict; sizeText builds on format.
 */
#include "bench_report.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kelpin::bench {

Sizes sizesFromEnvironment() {
    constexpr std::uint64_t MiB = 1ULL << 20, GiB = 1ULL << 30;
    const char* quick = std::getenv("BENCH_QUICK");
    if (quick != nullptr && *quick != '\0' && std::strcmp(quick, "0") != 0) {
        return {true,      3,         64 * MiB, 64 * MiB, 3'000'000, 32 * MiB,  32 * MiB,
                128 * MiB, 128 * MiB, MiB,      8 * MiB,  20,        256 * MiB, 2};
    }
    return {false, 5, GiB, GiB, 30'000'000, 256 * MiB, 256 * MiB, GiB, GiB, MiB, 100 * MiB, 20, 4 * GiB, 10};
}

void Report::goal(const std::string& goal, const std::string& measured, bool met) {
    lines_.push_back({goal, measured, met});
}

bool Report::print() const {
    std::printf("\nGoals\n");
    bool all = true;
    for (const Line& line : lines_) {
        std::printf("  [%s] %s: %s\n", line.met ? "met" : "MISSED", line.goal.c_str(), line.measured.c_str());
        all = all && line.met;
    }
    std::printf("%s\n", all ? "all goals met" : "GOALS MISSED");
    return all;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    // Needs at least one value. The sort works on the function's own copy, so a caller can still
    // print its rounds in order afterwards. Four values give middle 2, and the result is the mean
    // of sorted values 1 and 2, counting from 0.
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

std::string sizeText(std::uint64_t bytes) {
    const double value = static_cast<double>(bytes);
    if (bytes >= (1ULL << 30)) return format("%.2f GiB", value / (1ULL << 30));
    if (bytes >= (1ULL << 20)) return format("%.1f MiB", value / (1ULL << 20));
    return format("%.0f KiB", value / 1024);
}

std::string format(const char* pattern, ...) {
    va_list arguments, again;
    va_start(arguments, pattern);
    // The measuring pass uses up `arguments`, so the writing pass needs its own copy.
    va_copy(again, arguments);
    std::string text(static_cast<std::size_t>(std::vsnprintf(nullptr, 0, pattern, arguments)), '\0');
    std::vsnprintf(text.data(), text.size() + 1, pattern, again);
    va_end(again);
    va_end(arguments);
    return text;
}

}  // namespace kelpin::bench
