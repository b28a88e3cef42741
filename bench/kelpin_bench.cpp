// kelpin's goals for speed, memory and waiting, measured on the real binary.
//
//     kelpin_bench <kelpin binary> [speed] [memory] [idle] [copy] [discs]
//
// Without a section name, all of them. BENCH_QUICK=1 makes every list
// smaller, for trying it out. Prints the figures, then every goal as met or
// missed, and exits non-zero when one is missed.
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>

#include "bench_report.h"
#include "copy_speed.h"
#include "disc_speed.h"
#include "idle_and_writes.h"
#include "memory_peaks.h"
#include "search_speed.h"

int main(int argc, char** argv) {
    using namespace kelpin::bench;
    const std::set<std::string> known{"speed", "memory", "idle", "copy", "discs"};
    std::set<std::string> sections(argv + std::min(argc, 2), argv + argc);
    if (argc < 2 || !std::includes(known.begin(), known.end(), sections.begin(), sections.end())) {
        std::fprintf(stderr, "usage: %s <kelpin binary> [speed] [memory] [idle] [copy] [discs]\n", argv[0]);
        return 2;
    }
    if (sections.empty()) sections = known;
    // Our side of every pipe and terminal; the children get the default.
    signal(SIGPIPE, SIG_IGN);
    try {
        const std::string kelpin = std::filesystem::canonical(argv[1]);
        const Sizes sizes = sizesFromEnvironment();
        std::printf("kelpin_bench: %s%s\n", kelpin.c_str(),
                    sizes.quick ? " (BENCH_QUICK: small lists, not a verdict)" : "");
        Report report;
        if (sections.count("speed")) measureSearchSpeed(kelpin, sizes, report);
        if (sections.count("memory")) measureMemory(kelpin, sizes, report);
        if (sections.count("idle")) measureIdleAndWrites(kelpin, sizes, report);
        if (sections.count("copy")) measureCopySpeed(kelpin, sizes, report);
        if (sections.count("discs")) measureDiscs(kelpin, sizes, report);
        return report.print() ? 0 : 1;
    } catch (const std::exception& error) {
        std::fflush(stdout);
        std::fprintf(stderr, "kelpin_bench: %s\n", error.what());
        return 1;
    }
}
