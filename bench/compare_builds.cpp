// Two or more builds of kelpin side by side on one shape of list.
//
//     kelpin_compare <shape> <string> <rounds> <kelpin binary> [--option...]...
//
// Shapes: realistic, cp437, empty, twelve, near-miss, one-line (the lists of
// the speed section, written afresh); the string must be found nowhere. The
// options after a binary are that run's (the same binary twice, once with
// --fold, shows what the option costs). Each
// round runs every build once, in turn, the order reversed every other round,
// at KELPIN_VECTOR_WIDTH=avx2 unless the environment sets it. Prints each
// build's median time and the median of its per-round ratios to the first
// build: on a shared machine only ratios measured in one run compare.
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_report.h"
#include "kelpin_session.h"
#include "list_shapes.h"
#include "support/temporary_directory.h"

namespace {

using namespace kelpin::bench;

const Shape& shapeCalled(const std::vector<Shape>& shapes, const std::string& key) {
    for (const Shape& shape : shapes) {
        if (shape.key == key) return shape;
    }
    throw std::runtime_error("no shape called " + key);
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 0;
    if (argc < 5 || rounds < 1) {
        std::fprintf(stderr,
                     "usage: %s <realistic|cp437|empty|twelve|near-miss|one-line> <string> <rounds> <kelpin> "
                     "[--option...]...\n",
                     argv[0]);
        return 2;
    }
    signal(SIGPIPE, SIG_IGN);
    try {
        const std::vector<Shape> shapes = listShapes(sizesFromEnvironment());
        const Shape& shape = shapeCalled(shapes, argv[1]);
        const std::string search = argv[2];
        struct Build {
            std::string binary;
            std::vector<std::string> options;
            std::string label() const {
                std::string text = binary;
                for (const std::string& option : options) text += " " + option;
                return text;
            }
        };
        std::vector<Build> builds;
        for (int i = 4; i < argc; ++i) {
            const std::string argument = argv[i];
            if (argument.starts_with("--") && !builds.empty()) {
                builds.back().options.push_back(argument);
            } else {
                builds.push_back({std::filesystem::canonical(argument), {}});
            }
        }
        const char* width = std::getenv("KELPIN_VECTOR_WIDTH");
        const std::map<std::string, std::string> environment{{"KELPIN_VECTOR_WIDTH", width ? width : "avx2"}};

        // Written just before it is searched: on a virtual machine an older
        // list's pages can be slower to map (bench/README.md).
        kelpin::test::TemporaryDirectory directory;
        const std::string list = directory.path() + "/" + listName;
        shape.write(list);
        {
            std::ifstream warm(list, std::ios::binary);
            warm.ignore(std::numeric_limits<std::streamsize>::max());
        }

        std::vector<std::vector<double>> times(builds.size()), ratios(builds.size());
        for (int round = 0; round < rounds; ++round) {
            for (std::size_t turn = 0; turn < builds.size(); ++turn) {
                const std::size_t build = round % 2 == 0 ? turn : builds.size() - 1 - turn;
                times[build].push_back(timedSearch(builds[build].binary, directory.path(), listName, search,
                                                   environment, builds[build].options));
            }
            for (std::size_t build = 0; build < builds.size(); ++build)
                ratios[build].push_back(times[build].back() / times[0].back());
        }
        std::printf("%s, \"%s\", %d rounds, KELPIN_VECTOR_WIDTH=%s\n", shape.name.c_str(), search.c_str(), rounds,
                    environment.at("KELPIN_VECTOR_WIDTH").c_str());
        for (std::size_t build = 0; build < builds.size(); ++build) {
            std::printf("  %-40s median %.4f s, ratio to the first %.3f; rounds (s):", builds[build].label().c_str(),
                        median(times[build]), median(ratios[build]));
            for (const double time : times[build]) std::printf(" %.3f", time);
            std::printf("\n");
        }
        return 0;
    } catch (const std::exception& error) {
        std::fflush(stdout);
        std::fprintf(stderr, "kelpin_compare: %s\n", error.what());
        return 1;
    }
}
