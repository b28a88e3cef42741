#include "search_speed.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <vector>

#include "file_list_generator.h"
#include "kelpin_session.h"
#include "list_shapes.h"
#include "page_cache.h"
#include "search/vector_width.h"
#include "support/temporary_directory.h"
#include "tool_run.h"

namespace kelpin::bench {

namespace {

constexpr double ratioGoal = 0.8;
constexpr double coldRatioGoal = 1.0;
constexpr double floorGoal = 1.5;
// --fold and --entries beside the plain search, on the shapes of text and of names.
constexpr double optionGoal = 1.2;

// The names are table labels and also, for the widest width, the value given to
// KELPIN_VECTOR_WIDTH, so renaming one changes what kelpin receives.
const char* widthName(VectorWidth width) {
    switch (width) {
    case VectorWidth::plain: return "plain";
    case VectorWidth::sse2: return "sse2";
    case VectorWidth::avx2: return "avx2";
    case VectorWidth::avx512: break;
    }
    return "avx512";
}

// kelpin capped at one width, given by KELPIN_VECTOR_WIDTH, with options.
struct WidthRun {
    std::string label;
    std::map<std::string, std::string> environment;
    bool judged;  // the goals are judged at AVX2, the width most machines have
    std::vector<std::string> arguments = {};
};

bool measuresOptions(const Shape& shape) {
    return shape.key == realisticKey || shape.key == twelveKey || shape.key == europeanKey;
}

// The judged width with an option that must make the search no dearer:
// --fold (the lists' letters beyond ASCII), --entries (a hit's entry is
// looked for only at a hit). Its rows are judged against the plain search's.
WidthRun optionRun(const WidthRun& judged, const std::string& option) {
    WidthRun run = judged;
    run.label += ' ';
    run.label.append(option, 2);
    run.arguments = {option};
    return run;
}

// A string with a letter beyond ASCII is there for what --fold costs beside
// the plain search of it. grep and rg, in LC_ALL=C, fold a to z only, as the
// plain search does; rg skips to the string's rarest byte, one that an ASCII
// list never holds, so its kelpin/best is printed and judges nothing.
bool beyondAscii(std::string_view search) {
    return std::ranges::any_of(search, [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// AVX2, and the widest width the processor has where that is wider. On a
// processor without AVX2, the cap to AVX2 runs the widest it has.
std::vector<WidthRun> widthRuns() {
    const VectorWidth widest = widestFor(detectedCpuFeatures());
    // std::min relies on the enumerators being ordered from narrow to wide. A processor with
    // AVX-512 gets two runs, avx2 (judged) and avx512 (not judged); one with only SSE2 gets a
    // single judged run labelled sse2. The judged run must stay first, because callers take
    // front() for it.
    const VectorWidth judged = std::min(widest, VectorWidth::avx2);
    std::vector<WidthRun> runs{{widthName(judged), {{"KELPIN_VECTOR_WIDTH", "avx2"}}, true}};
    if (widest > judged) runs.push_back({widthName(widest), {{"KELPIN_VECTOR_WIDTH", widthName(widest)}}, false});
    return runs;
}

double kelpinSearch(const std::string& kelpin, const std::string& directory, std::string_view search,
                    const WidthRun& width) {
    return timedSearch(kelpin, directory, listName, search, width.environment, width.arguments);
}

// In the C locale grep compares bytes and need not decode UTF-8, which makes it a harder rival.
const std::vector<std::string> cLocale{"LC_ALL=C"};

// The tool's time; it must have found nothing (grep prints 0, rg nothing,
// both exit 1) or, for cat, copied every byte (into the sink, when there is
// one, or into the pipe).
double toolTime(const std::vector<std::string>& command, std::uint64_t fileBytes,
                const std::optional<std::string>& sink = std::nullopt) {
    const ToolRun run = runTool(command, cLocale, sink);
    const std::string& tool = command.front();
    // A tool that is neither cat nor rg is judged as grep. Checking the result keeps a failed or
    // shortened run out of the medians: a grep that prints "3\n" and exits 0 throws here.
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

// The tools a user would pick instead, on one file: grep, rg for each
// search string, and cat as the read limit.
struct Peers {
    std::string file;
    // The size cat must deliver through a pipe, and the basis of the GB/s column.
    std::uint64_t bytes;
    // Where cat's output goes; when empty, it is drained through a pipe and its bytes are counted.
    std::optional<std::string> sink;

    // The string as the list's bytes, as kelpin takes it when typed. In
    // LC_ALL=C both fold a to z alone, as kelpin does without --fold.
    std::vector<std::string> grep(std::string_view search) const {
        return {"grep", "-F", "-i", "-c", in437(search), file};
    }
    // rg takes no bytes beyond ASCII in a pattern but as \xHH escapes of a
    // pattern without Unicode, which it still searches as a literal.
    std::vector<std::string> rg(std::string_view search) const {
        const std::string bytes = in437(search);
        if (!beyondAscii(bytes)) return {"rg", "-F", "-i", "-c", bytes, file};
        std::string pattern = "(?-u)";
        for (const char c : bytes) {
            const auto byte = static_cast<unsigned char>(c);
            pattern += byte < 0x80 ? std::string(1, c) : format("\\x%02X", byte);
        }
        return {"rg", "-i", "-c", pattern, file};
    }
    double cat() const { return toolTime({"cat", file}, bytes, sink); }
};

// One search string at one width: every round's times.
struct Row {
    std::string_view search;
    const WidthRun* width;
    std::vector<double> kelpin, grep, rg, best, floorRatio;
    // With an option: the round's time over the plain search's at the width.
    std::vector<double> overPlain = {};
};

struct Goals {
    std::string ratios, floors, options;
    bool ratiosMet = true, floorsMet = true, optionsMet = true;
};

void printHeading() {
    std::printf("%-24s %-15s %-6s %8s %8s %8s %8s %8s %11s %12s %9s\n", "list", "string", "width", "kelpin", "grep(C)",
                "rg", "cat", "floor", "kelpin/best", "kelpin/floor", "kelpin");
}

// Warm page cache: rounds that each run kelpin at every width and for every
// string, grep and rg for every string, cat, and the memchr pass.
void measureWarm(const std::string& kelpin, const Shape& shape, const Peers& peers, const std::string& directory,
                 const Sizes& sizes, Goals& goals) {
    std::vector<WidthRun> widths = widthRuns();
    if (measuresOptions(shape)) {
        const WidthRun judged = widths.front();
        for (const std::string option : {"--fold", "--entries"}) widths.push_back(optionRun(judged, option));
    }
    std::vector<Row> rows;
    for (const std::string_view search : shape.searches) {
        for (const WidthRun& width : widths) rows.push_back({search, &width, {}, {}, {}, {}, {}});
    }
    std::vector<double> catTimes, floorTimes;
    peers.cat();  // into the page cache
    for (int round = 0; round < sizes.runs; ++round) {
        std::map<std::string_view, std::pair<double, double>> peerTimes;
        for (const std::string_view search : shape.searches) {
            peerTimes[search] = {toolTime(peers.grep(search), peers.bytes), toolTime(peers.rg(search), peers.bytes)};
        }
        catTimes.push_back(peers.cat());
        floorTimes.push_back(memchrPassSeconds(peers.file));
        for (Row& row : rows) {
            const double time = kelpinSearch(kelpin, directory, row.search, *row.width);
            const auto [grep, rg] = peerTimes[row.search];
            row.kelpin.push_back(time);
            row.grep.push_back(grep);
            row.rg.push_back(rg);
            row.best.push_back(time / std::min(grep, rg));
            row.floorRatio.push_back(time / floorTimes.back());
        }
        for (Row& row : rows) {
            if (row.width->arguments.empty()) continue;
            // The plain search at the judged width comes first of the string's rows.
            const auto plain = std::ranges::find_if(rows, [&](const Row& other) { return other.search == row.search; });
            row.overPlain.push_back(row.kelpin.back() / plain->kelpin.back());
        }
    }
    for (const Row& row : rows) {
        const double best = median(row.best), floor = median(row.floorRatio), kelpinMedian = median(row.kelpin);
        std::printf("%-24s %-15.15s %-6s %7.3fs %7.3fs %7.3fs %7.3fs %7.3fs %11.2f %12.2f %5.2fGB/s\n",
                    shape.name.c_str(), std::string(row.search).c_str(), row.width->label.c_str(), kelpinMedian,
                    median(row.grep), median(row.rg), median(catTimes), median(floorTimes), best, floor,
                    static_cast<double>(peers.bytes) / kelpinMedian / 1e9);
        std::printf("    runs (s): kelpin%s | grep%s | rg%s\n", timesText(row.kelpin).c_str(),
                    timesText(row.grep).c_str(), timesText(row.rg).c_str());
        if (!row.overPlain.empty()) {
            const double overPlain = median(row.overPlain);
            const std::string& option = row.width->arguments.front();
            std::printf("    %s / plain%s: median %.2f\n", option.c_str(), timesText(row.overPlain).c_str(), overPlain);
            goals.options += format("%s%s %s [%s] %.2f", goals.options.empty() ? "" : ", ", option.c_str(),
                                    shape.name.c_str(), std::string(row.search).c_str(), overPlain);
            goals.optionsMet = goals.optionsMet && overPlain <= optionGoal;
            continue;
        }
        if (!row.width->judged || beyondAscii(row.search)) continue;
        goals.ratios += format("%s%s [%s] %.2f", goals.ratios.empty() ? "" : ", ", shape.name.c_str(),
                               std::string(row.search).c_str(), best);
        goals.ratiosMet = goals.ratiosMet && best <= ratioGoal;
        if (shape.key == realisticKey) {
            goals.floors +=
                format("%s[%s] %.2f", goals.floors.empty() ? "" : ", ", std::string(row.search).c_str(), floor);
            goals.floorsMet = goals.floorsMet && floor <= floorGoal;
        }
    }
    std::printf("    %s; runs (s): cat%s | floor%s\n", sizeText(peers.bytes).c_str(), timesText(catTimes).c_str(),
                timesText(floorTimes).c_str());
    std::fflush(stdout);
}

// Cold page cache: the file's pages put out before each tool's run; kelpin
// at the judged width, for the first string.
void measureCold(const std::string& kelpin, const Shape& shape, const Peers& peers, const std::string& directory,
                 const Sizes& sizes, Report& report) {
    const WidthRun width = widthRuns().front();
    const std::string_view search = shape.searches.front();
    std::string how;
    std::vector<double> kelpinTimes, grepTimes, rgTimes, catTimes, rgRatios;
    for (int round = 0; round < sizes.runs; ++round) {
        how = dropFromPageCache(peers.file);
        kelpinTimes.push_back(kelpinSearch(kelpin, directory, search, width));
        dropFromPageCache(peers.file);
        grepTimes.push_back(toolTime(peers.grep(search), peers.bytes));
        dropFromPageCache(peers.file);
        rgTimes.push_back(toolTime(peers.rg(search), peers.bytes));
        dropFromPageCache(peers.file);
        catTimes.push_back(peers.cat());
        rgRatios.push_back(kelpinTimes.back() / rgTimes.back());
    }
    const double ratio = median(rgRatios);
    std::printf("%-24s %-15.15s %-6s %7.3fs %7.3fs %7.3fs %7.3fs %8s   kelpin/rg %.2f\n", "realistic, cold cache",
                std::string(search).c_str(), width.label.c_str(), median(kelpinTimes), median(grepTimes),
                median(rgTimes), median(catTimes), "", ratio);
    std::printf("    runs (s): kelpin%s | grep%s | rg%s | cat%s\n", timesText(kelpinTimes).c_str(),
                timesText(grepTimes).c_str(), timesText(rgTimes).c_str(), timesText(catTimes).c_str());
    std::printf("    (pages put out before each run by %s)\n", how.c_str());
    std::fflush(stdout);
    report.goal(format("cold cache, realistic list, %s: kelpin / rg <= %.1f", width.label.c_str(), coldRatioGoal),
                format("%.2f", ratio), ratio <= coldRatioGoal);
}

}  // namespace

void measureSearchSpeed(const std::string& kelpin, const Sizes& sizes, Report& report) {
    std::printf(
        "\nSearch speed: median of %d alternating rounds; kelpin from Enter to \"End Of FIle\", the others whole "
        "processes;\nfloor: one memchr pass over the mapped file in this process; best: the faster of grep and rg\n",
        sizes.runs);
    printHeading();
    Goals goals;
    const std::vector<Shape> allShapes = listShapes(sizes);
    for (const Shape& shape : allShapes) {
        test::TemporaryDirectory directory;
        Peers peers{directory.path() + "/" + listName, 0, directory.path() + "/sink"};
        shape.write(peers.file);
        peers.bytes = std::filesystem::file_size(peers.file);
        // cat's output costs nothing in a device that discards it; a drained
        // pipe would add two copies and a wake-up per buffer.
        if (!makeDiscardingDevice(*peers.sink)) peers.sink.reset();
        if (&shape == &allShapes.front()) {
            std::printf("    (cat into %s)\n", peers.sink
                                                   ? "a null device made in the temporary directory"
                                                   : "a drained pipe: no device could be made, so cat is slowed");
        }
        measureWarm(kelpin, shape, peers, directory.path(), sizes, goals);
        if (shape.key == realisticKey) measureCold(kelpin, shape, peers, directory.path(), sizes, report);
    }
    const std::string judged = widthRuns().front().label;
    report.goal(format("%s: kelpin / min(grep, rg) <= %.1f on every shape and ASCII string", judged.c_str(), ratioGoal),
                goals.ratios, goals.ratiosMet);
    report.goal(format("%s: realistic list within %.1f times the memory floor", judged.c_str(), floorGoal),
                goals.floors, goals.floorsMet);
    report.goal(format("%s: kelpin --fold, kelpin --entries / kelpin <= %.1f on the realistic lists and the names",
                       judged.c_str(), optionGoal),
                goals.options, goals.optionsMet);
}

}  // namespace kelpin::bench
