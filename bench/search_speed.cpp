#include "search_speed.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

#include "file_list_generator.h"
#include "kelpin_session.h"
#include "support/temporary_directory.h"
#include "tool_run.h"

namespace kelpin::bench {

namespace {

constexpr const char* listName = "LIST.LST";
constexpr double ratioGoal = 1.0;
constexpr double throughputGoal = 0.5;
constexpr const char* realisticName = "realistic lines";

struct Shape {
    std::string name;
    std::function<void(const std::string& path)> write;
    std::string_view search;
};

std::vector<Shape> shapes(const Sizes& sizes) {
    return {
        {realisticName, [&](const std::string& path) { writeFileList(path, sizes.realisticBytes); }, absentString},
        {format("%llu M empty lines", static_cast<unsigned long long>(sizes.emptyLines / 1'000'000)),
         [&](const std::string& path) { writeEmptyLines(path, sizes.emptyLines); }, absentString},
        {"lines of 12 characters",
         [&](const std::string& path) { writeTwelveCharacterLines(path, sizes.twelveCharacterBytes); }, absentString},
        {"near miss on every line",
         [&](const std::string& path) { writeNearMissLines(path, sizes.nearMissBytes, nearMissString); },
         nearMissSearch},
        {"one line, no line end", [&](const std::string& path) { writeOneLine(path, sizes.oneLineBytes); },
         absentString},
    };
}

double kelpinSearch(const std::string& kelpin, const std::string& directory, std::string_view search) {
    KelpinSession session(kelpin, directory);
    session.openList(listName);
    session.typeSearchString(search);
    const double seconds = session.runSearch().seconds;
    session.leaveEndOfFile();
    session.quit();
    return seconds;
}

const std::vector<std::string> cLocale{"LC_ALL=C"};

// The tool's time; it must have found nothing (grep prints 0, rg nothing,
// both exit 1) or, for cat, copied every byte (into the sink, when there is
// one, or into the pipe).
double toolTime(const std::vector<std::string>& command, std::uint64_t fileBytes,
                const std::optional<std::string>& sink = std::nullopt) {
    const ToolRun run = runTool(command, cLocale, sink);
    const std::string& tool = command.front();
    const bool right = tool == "cat"  ? run.exitCode == 0 && (sink || run.outputBytes == fileBytes)
                       : tool == "rg" ? run.exitCode == 1 && run.outputBytes == 0
                                      : run.exitCode == 1 && run.output == "0\n";
    if (!right) {
        throw std::runtime_error(
            format("%s: exit %d, %llu bytes of output \"%.40s\": not what a search that finds "
                   "nothing (or a copy) gives",
                   tool.c_str(), run.exitCode, static_cast<unsigned long long>(run.outputBytes), run.output.c_str()));
    }
    return run.seconds;
}

std::string timesText(const std::vector<double>& times) {
    std::string text;
    for (const double time : times) text += format(" %.3f", time);
    return text;
}

}  // namespace

void measureSearchSpeed(const std::string& kelpin, const Sizes& sizes, Report& report) {
    std::printf(
        "\nSearch speed: median of %d alternating runs, page cache warm; kelpin from Enter to \"End Of FIle\","
        " the others whole processes\n",
        sizes.runs);
    std::printf("%-24s %9s %8s %9s %9s %8s %12s %11s %9s\n", "list", "size", "kelpin", "grep(C)", "rg", "cat",
                "kelpin/best", "kelpin/cat", "kelpin");
    std::string worstRatios;
    bool allRatiosMet = true;
    double realisticFraction = 0;
    const std::vector<Shape> allShapes = shapes(sizes);
    for (const Shape& shape : allShapes) {
        test::TemporaryDirectory directory;
        const std::string file = directory.path() + "/" + listName;
        shape.write(file);
        const std::uint64_t bytes = std::filesystem::file_size(file);
        const std::string search(shape.search);
        const std::vector<std::vector<std::string>> tools{
            {"grep", "-F", "-i", "-c", search, file}, {"rg", "-F", "-i", "-c", search, file}, {"cat", file}};
        // cat's output costs nothing in a device that discards it; a drained
        // pipe would add two copies and a wake-up per buffer.
        std::optional<std::string> sink = directory.path() + "/sink";
        if (!makeDiscardingDevice(*sink)) sink.reset();
        if (&shape == &allShapes.front()) {
            std::printf("    (cat into %s)\n", sink ? "a null device made in the temporary directory"
                                                    : "a drained pipe: no device could be made, so cat is slowed");
        }
        toolTime(tools[2], bytes, sink);  // into the page cache

        std::vector<double> kelpinTimes, grepTimes, rgTimes, catTimes, ratios, fractions;
        for (int run = 0; run < sizes.runs; ++run) {
            kelpinTimes.push_back(kelpinSearch(kelpin, directory.path(), shape.search));
            grepTimes.push_back(toolTime(tools[0], bytes));
            rgTimes.push_back(toolTime(tools[1], bytes));
            catTimes.push_back(toolTime(tools[2], bytes, sink));
            ratios.push_back(kelpinTimes.back() / std::min(grepTimes.back(), rgTimes.back()));
            fractions.push_back(catTimes.back() / kelpinTimes.back());
        }
        const double ratio = median(ratios), fraction = median(fractions), kelpinMedian = median(kelpinTimes);
        std::printf("%-24s %9s %7.3fs %8.3fs %8.3fs %7.3fs %12.2f %11.2f %5.2fGB/s\n", shape.name.c_str(),
                    sizeText(bytes).c_str(), kelpinMedian, median(grepTimes), median(rgTimes), median(catTimes), ratio,
                    fraction, static_cast<double>(bytes) / kelpinMedian / 1e9);
        std::printf("    runs (s): kelpin%s | grep%s | rg%s | cat%s\n", timesText(kelpinTimes).c_str(),
                    timesText(grepTimes).c_str(), timesText(rgTimes).c_str(), timesText(catTimes).c_str());
        std::fflush(stdout);
        worstRatios += format("%s%s %.2f", worstRatios.empty() ? "" : ", ", shape.name.c_str(), ratio);
        allRatiosMet = allRatiosMet && ratio <= ratioGoal;
        if (shape.name == realisticName) realisticFraction = fraction;
    }
    report.goal(format("kelpin / min(grep, rg) <= %.1f on every shape", ratioGoal), worstRatios, allRatiosMet);
    report.goal(format("realistic list: kelpin's throughput >= %.1f of cat's", throughputGoal),
                format("%.2f", realisticFraction), realisticFraction >= throughputGoal);
}

}  // namespace kelpin::bench
