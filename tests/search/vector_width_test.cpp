/*
 * Tests how a vector width is picked from processor features and narrowed by a setting, and holds
 * the features detected on the running machine against the kernel's flags. Two tables drive the
 * choice: one starts from complete machines and takes single features away, the other pairs a
 * widest width with a setting's text. Those rows pass their input in by hand, whereas the
 * detection test reads the machine it runs on and is skipped where the kernel lists no flags.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "search/vector_width.h"

namespace kelpin {
namespace {

CpuFeatures avx2Machine() {
    return {.sse2 = true, .avx = true, .avx2 = true, .bmi = true, .bmi2 = true, .lzcnt = true, .ymmSaved = true};
}

// Built on the AVX2 set, so a feature both widths need counts for both: without bmi2 the choice
// falls past avx2 to sse2, while without avx512bw it stops at avx2.
CpuFeatures avx512Machine() {
    CpuFeatures features = avx2Machine();
    features.avx512f = features.avx512bw = features.zmmSaved = true;
    return features;
}

struct FeatureCase {
    const char* name;
    CpuFeatures features;
    VectorWidth widest;
};

// The member pointer is a template argument, so a table row names the feature it lacks. The set
// comes by value, and the caller's stays whole.
template <bool CpuFeatures::*Feature>
CpuFeatures without(CpuFeatures features) {
    features.*Feature = false;
    return features;
}

// A width needs every instruction set its code is compiled for, and the
// system's saving of its registers; short of one, the next narrower width.
const FeatureCase featureCases[] = {
    {"AVX-512", avx512Machine(), VectorWidth::avx512},
    {"AVX2", avx2Machine(), VectorWidth::avx2},
    {"AVX-512 without BMI2", without<&CpuFeatures::bmi2>(avx512Machine()), VectorWidth::sse2},
    {"AVX-512 without LZCNT", without<&CpuFeatures::lzcnt>(avx512Machine()), VectorWidth::sse2},
    {"AVX-512 without AVX-512BW", without<&CpuFeatures::avx512bw>(avx512Machine()), VectorWidth::avx2},
    {"AVX-512 without AVX-512F", without<&CpuFeatures::avx512f>(avx512Machine()), VectorWidth::avx2},
    {"AVX-512 registers not saved", without<&CpuFeatures::zmmSaved>(avx512Machine()), VectorWidth::avx2},
    {"AVX2 without BMI2", without<&CpuFeatures::bmi2>(avx2Machine()), VectorWidth::sse2},
    {"AVX2 without LZCNT", without<&CpuFeatures::lzcnt>(avx2Machine()), VectorWidth::sse2},
    {"AVX2 without BMI", without<&CpuFeatures::bmi>(avx2Machine()), VectorWidth::sse2},
    {"AVX2 without AVX", without<&CpuFeatures::avx>(avx2Machine()), VectorWidth::sse2},
    {"AVX registers not saved", without<&CpuFeatures::ymmSaved>(avx512Machine()), VectorWidth::sse2},
    {"SSE2 alone", {.sse2 = true}, VectorWidth::sse2},
    {"nothing", {}, VectorWidth::plain},
};

TEST(WidestFor, NeedsEveryInstructionSetTheWidthIsCompiledFor) {
    // EXPECT lets the loop go on after a wrong row, and the name says which row it was.
    for (const FeatureCase& testCase : featureCases) {
        EXPECT_EQ(widestFor(testCase.features), testCase.widest) << testCase.name;
    }
}

// The kernel's view of the processor, as the cross-check of the detection.
std::set<std::string> cpuinfoFlags() {
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line;
    while (std::getline(cpuinfo, line)) {
        // The first flags line is enough, as the function returns from it; the file repeats the
        // line for each logical processor.
        if (!line.starts_with("flags")) continue;
        // Without a colon, find gives npos, and npos + 1 wraps to 0: the whole line is then split
        // into words.
        std::istringstream words(line.substr(line.find(':') + 1));
        // A set of whole words, so that "avx" is not taken as present because "avx2" is, as a
        // search in the line would have it.
        std::set<std::string> flags;
        for (std::string flag; words >> flag;) flags.insert(flag);
        return flags;
    }
    // Empty both when the file cannot be opened and when no line starts with "flags"; the test
    // skips on either.
    return {};
}

TEST(DetectedCpuFeatures, AgreeWithTheKernel) {
    const std::set<std::string> flags = cpuinfoFlags();
    if (flags.empty()) GTEST_SKIP() << "no flags in /proc/cpuinfo";
    const CpuFeatures detected = detectedCpuFeatures();
    // Two names differ from the fields': the kernel says bmi1 for bmi, and lzcnt is looked up as
    // abm.
    const struct {
        const char* flag;
        bool detected;
    } checks[] = {{"sse2", detected.sse2},       {"avx", detected.avx},          {"avx2", detected.avx2},
                  {"bmi1", detected.bmi},        {"bmi2", detected.bmi2},        {"abm", detected.lzcnt},
                  {"avx512f", detected.avx512f}, {"avx512bw", detected.avx512bw}};
    for (const auto& check : checks) EXPECT_EQ(flags.contains(check.flag), check.detected) << check.flag;
    // The kernel shows AVX only where it saves the registers.
    EXPECT_EQ(flags.contains("avx"), detected.ymmSaved);
}

// A null setting stands for the variable being unset, which is a case apart from the empty text,
// though neither caps anything.
struct CapCase {
    VectorWidth widest;
    const char* setting;
    VectorWidth capped;
};

const CapCase capCases[] = {
    {VectorWidth::avx2, nullptr, VectorWidth::avx2},
    {VectorWidth::avx512, "avx2", VectorWidth::avx2},
    {VectorWidth::avx2, "sse2", VectorWidth::sse2},
    {VectorWidth::avx2, "plain", VectorWidth::plain},
    {VectorWidth::avx512, "avx512", VectorWidth::avx512},
    // Never wider than the processor has.
    {VectorWidth::avx2, "avx512", VectorWidth::avx2},
    {VectorWidth::sse2, "avx2", VectorWidth::sse2},
    {VectorWidth::plain, "sse2", VectorWidth::plain},
    // A value that names no width caps nothing.
    {VectorWidth::avx2, "", VectorWidth::avx2},
    {VectorWidth::avx2, "AVX2", VectorWidth::avx2},
    {VectorWidth::avx512, "avx", VectorWidth::avx512},
    {VectorWidth::avx2, "sse2 ", VectorWidth::avx2},
};

TEST(CappedWidth, IsTheNarrowerOfTheProcessorsAndTheNamedOne) {
    for (const CapCase& testCase : capCases) {
        // The unset case needs its own text in the message, since a null pointer must not be
        // streamed as a string.
        EXPECT_EQ(cappedWidth(testCase.widest, testCase.setting), testCase.capped)
            << "widest " << static_cast<int>(testCase.widest)
            << ", KELPIN_VECTOR_WIDTH=" << (testCase.setting ? testCase.setting : "(unset)");
    }
}

}  // namespace
}  // namespace kelpin
