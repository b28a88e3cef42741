/*
 * Times kelpin opening and searching a disc as a folder tree, as an ISO image and as a shelf of
 * images, each against a peer built on rg. measureDiscs generates the tree, packs it into an
 * image, copies that for the shelf, and describes the three as Cases. After one warming run of
 * each, every round runs kelpin and then the peer on each case. The per-round ratios and the
 * highest memory peaks are then judged against two goals that must hold for all three cases.
 */
#include "disc_speed.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

#include <unistd.h>

#include "disc_generator.h"
#include "kelpin_session.h"
#include "process_probe.h"
#include "support/temporary_directory.h"
#include "tool_run.h"

namespace kelpin::bench {

namespace {

constexpr double ratioGoal = 1.0;
constexpr std::uint64_t memoryAllowance = 16ULL << 20;
constexpr int shelfImages = 20;
// Must occur in none of the lists: peerTime takes a match for a failure.
constexpr std::string_view needle = "netprint";
const std::vector<std::string> cLocale{"LC_ALL=C"};
const std::map<std::string, std::string> avx2{{"KELPIN_VECTOR_WIDTH", "avx2"}};

struct KelpinRun {
    double seconds;  // the Enter after the name to the main menu, plus the search
    long peakKiB;
};

// Waiting for the name prompt before starting the clock leaves the program's start out of the
// time. Typing the search string is left out too: the result is the opening plus the time
// runSearch reports.
KelpinRun kelpinRun(const std::string& kelpin, const std::string& directory, const std::string& name) {
    KelpinSession session(kelpin, directory, avx2);
    session.waitFor(namePrompt);
    const auto start = std::chrono::steady_clock::now();
    session.openList(name);
    const double opening = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    session.typeSearchString(needle);
    const double search = session.runSearch().seconds;
    // Read before quit, while the process behind the pid is still running.
    const long peak = peakResidentKiB(session.pid());
    session.leaveEndOfFile();
    session.quit();
    return {opening + search, peak};
}

// The peer's time; it must have found nothing (rg prints nothing and exits 1).
double peerTime(const std::vector<std::string>& command) {
    const ToolRun run = runTool(command, cLocale);
    if (run.exitCode != 1 || run.outputBytes != 0) {
        throw std::runtime_error(format("%s: exit %d, output \"%.60s\": not what a search that finds nothing gives",
                                        command.front().c_str(), run.exitCode, run.output.c_str()));
    }
    return run.seconds;
}

std::vector<std::string> rgOverTree(const std::string& tree) {
    // Letter case is ignored and the needle is taken literally. With -c rg prints counts for files
    // that match, so finding nothing leaves the output empty, as peerTime expects.
    std::vector<std::string> command{"rg", "-i", "-F", "-c"};
    for (const std::string& glob : listGlobs()) command.insert(command.end(), {"--iglob", glob});
    command.insert(command.end(), {std::string(needle), tree});
    return command;
}

// bsdtar writes the images' lists (named in the file `lists`) to rg. A
// bsdtar that fails fails the whole, so that it cannot pass for a search.
std::vector<std::string> bsdtarIntoRg(const std::vector<std::string>& images, const std::string& lists) {
    // In the command below the second "bash" becomes $0 and the list file $1; after the shift,
    // "$@" holds just the images. The needle is pasted into the script unquoted, so it must stay a
    // plain word without blanks or shell characters.
    const std::string script =
        "set -o pipefail; lists=$1; shift; "
        "for image in \"$@\"; do bsdtar -xOf \"$image\" -T \"$lists\" || exit 2; done | rg -i -F -c " +
        std::string(needle);
    std::vector<std::string> command{"bash", "-c", script, "bash", lists};
    command.insert(command.end(), images.begin(), images.end());
    return command;
}

// One thing to open, with its peer command and results. The three vectors gain one entry a round,
// so the same index means the same round in each.
struct Case {
    std::string label;
    std::string directory, name;  // kelpin opens name in directory
    std::vector<std::string> peer;
    std::vector<double> kelpin, peerTimes, ratios;
    long peakKiB = 0;
    std::uint64_t listBytes = 0;
};

std::string timesText(const std::vector<double>& times) {
    std::string text;
    for (const double time : times) text += format(" %.3f", time);
    return text;
}

void makeImage(const std::string& tree, const std::string& image) {
    const ToolRun run = runTool({"genisoimage", "-quiet", "-R", "-J", "-o", image, tree}, cLocale);
    if (run.exitCode != 0) throw std::runtime_error("genisoimage failed: " + run.output);
}

}  // namespace

void measureDiscs(const std::string& kelpin, const Sizes& sizes, Report& report) {
    test::TemporaryDirectory dir;
    const int filesPerArea = sizes.quick ? 8 : 33;
    const std::string tree = dir.path() + "/CPMDISC";
    const GeneratedDisc disc = writeDiscTree(tree, 600, filesPerArea);
    // The paths are relative to the disc's root, which is how bsdtar sees them inside an image.
    // One file serves the whole shelf because its images are copies of the same disc.
    const std::string lists = dir.path() + "/lists.txt";
    {
        std::ofstream out(lists);
        for (const std::string& list : disc.lists) out << list << "\n";
    }
    makeImage(tree, dir.path() + "/CPM.ISO");
    const std::string shelf = dir.path() + "/SHELF";
    std::filesystem::create_directory(shelf);
    std::vector<std::string> shelfImageNames;
    const int images = sizes.quick ? 4 : shelfImages;
    for (int i = 1; i <= images; ++i) {
        const std::string image = shelf + format("/CPM%02d.ISO", i);
        // Copying saves running genisoimage again for each image. The copies are separate files
        // with the same lists, so the shelf's list bytes are one disc's times the number of
        // images.
        std::filesystem::copy_file(dir.path() + "/CPM.ISO", image);
        shelfImageNames.push_back(image);
    }
    ::sync();
    std::printf("\nDiscs: 600 areas, %d files each, %zu lists of %s (%s shown); the image %s; a shelf of %d images\n",
                filesPerArea, disc.lists.size(), sizeText(disc.listBytes).c_str(),
                sizeText(disc.shownListBytes).c_str(),
                sizeText(std::filesystem::file_size(dir.path() + "/CPM.ISO")).c_str(), images);

    // The empty braces are the times and ratios, filled by the rounds below.
    std::vector<Case> cases{
        {"tree", dir.path(), "CPMDISC", rgOverTree(tree), {}, {}, {}, 0, disc.listBytes},
        {"image", dir.path(), "CPM.ISO", bsdtarIntoRg({dir.path() + "/CPM.ISO"}, lists), {}, {}, {}, 0, disc.listBytes},
        {"shelf",
         dir.path(),
         "SHELF",
         bsdtarIntoRg(shelfImageNames, lists),
         {},
         {},
         {},
         0,
         disc.listBytes * static_cast<std::uint64_t>(images)},
    };
    // Warm the page cache with one run of each.
    for (Case& c : cases) {
        // The times and the peak of these runs are dropped, but a peer that fails or finds
        // something still ends the benchmark here.
        peerTime(c.peer);
        kelpinRun(kelpin, c.directory, c.name);
    }
    for (int round = 0; round < sizes.runs; ++round) {
        for (Case& c : cases) {
            // Kelpin and its peer run back to back, so the ratio compares them under much the same
            // load.
            const KelpinRun run = kelpinRun(kelpin, c.directory, c.name);
            const double peer = peerTime(c.peer);
            c.kelpin.push_back(run.seconds);
            c.peerTimes.push_back(peer);
            c.ratios.push_back(run.seconds / peer);
            // Memory is judged by the worst round, not by the median as the times are.
            c.peakKiB = std::max(c.peakKiB, run.peakKiB);
        }
    }
    std::string ratios, memory;
    bool ratiosMet = true, memoryMet = true;
    for (const Case& c : cases) {
        // The median of the per-round ratios, which can differ from the quotient of the two median
        // times printed beside it.
        const double ratio = median(c.ratios);
        // A full shelf may use the list bytes of 20 discs plus a single allowance, not one
        // allowance per image.
        const std::uint64_t allowed = c.listBytes + memoryAllowance;
        std::printf("  %-6s kelpin %.3f s, %s %.3f s, kelpin/peer %.2f; peak %s (lists %s)\n", c.label.c_str(),
                    median(c.kelpin), c.label == "tree" ? "rg" : "bsdtar | rg", median(c.peerTimes), ratio,
                    sizeText(static_cast<std::uint64_t>(c.peakKiB) * 1024).c_str(), sizeText(c.listBytes).c_str());
        std::printf("         rounds: kelpin%s; peer%s\n", timesText(c.kelpin).c_str(), timesText(c.peerTimes).c_str());
        ratios += format("%s%s %.2f", ratios.empty() ? "" : ", ", c.label.c_str(), ratio);
        memory += format("%s%s %s", memory.empty() ? "" : ", ", c.label.c_str(),
                         sizeText(static_cast<std::uint64_t>(c.peakKiB) * 1024).c_str());
        // Kelpin's time is on top here, so smaller is better: 0.30 s against 0.40 s is 0.75 and
        // meets the goal. One case over the limit misses it for all, and quick runs are judged as
        // well.
        ratiosMet = ratiosMet && ratio <= ratioGoal;
        memoryMet = memoryMet && static_cast<std::uint64_t>(c.peakKiB) * 1024 <= allowed;
    }
    report.goal(format("avx2: discs opened and searched, kelpin / peer <= %.1f", ratioGoal), ratios, ratiosMet);
    report.goal("discs: peak memory at most the lists' bytes + 16 MiB", memory, memoryMet);
}

}  // namespace kelpin::bench
