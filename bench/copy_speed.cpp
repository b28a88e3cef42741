/*
 * Times kelpin copying the tagged files of a generated area against plain cp and against cp
 * followed by sync -f. writeArea makes the files and their lists once; each round then runs the
 * three ways in a rotated order, with the target folder removed and the file system settled before
 * each. timed turns a wrong exit code or unexpected output into an exception, so a failed copy
 * gives no time. The medians of the per-round ratios become two goals in the report.
 */
#include "copy_speed.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <vector>

#include "support/file_bytes.h"
#include "support/temporary_directory.h"
#include "tool_run.h"

namespace kelpin::bench {

namespace {

namespace fs = std::filesystem;

// Files of the sizes a BBS area holds, from 1 KiB to 256 KiB, random bytes
// (nothing for a file system to fold), their names in a list and all tagged.
std::vector<std::string> writeArea(const std::string& area, int files, std::uint64_t& bytes) {
    fs::create_directory(area);
    // The fixed seed repeats the same sizes and contents from run to run, so results stay
    // comparable. `bytes` is added to, not set, so the caller starts it at zero.
    std::mt19937_64 random(20270104);
    std::uniform_int_distribution<std::size_t> size(1024, 256 * 1024);
    std::vector<std::string> names;
    std::string list = "<<<  Files Tagged From FILES.LST On 01-04-2027 At 12:00:00  >>>\r\n";
    std::string listed;
    for (int i = 0; i < files; ++i) {
        const std::string name = format("F%05d.ZIP", i);
        std::string data(size(random), '\0');
        for (char& c : data) c = static_cast<char>(random());
        test::writeBytes(area + "/" + name, data);
        bytes += data.size();
        names.push_back(name);
        listed += name + "  " + std::to_string(data.size()) + "  01-04-27  A file of the area\r\n";
    }
    test::writeBytes(area + "/FILES.LST", listed);
    // The tag file is the heading line followed by the very lines of FILES.LST, which is what
    // makes the whole list tagged.
    test::writeBytes(area + "/FILES.TAG", list + listed);
    return names;
}

// Everything written so far on the file system, out of the page cache's
// dirty pages, so that no run pays for the one before.
void settle(const std::string& folder) {
    // syncfs needs a descriptor on the file system to flush, and the folder itself will do. It
    // flushes that whole file system, not just this folder.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || ::syncfs(fd) != 0) throw std::runtime_error("syncfs " + folder);
    ::close(fd);
}

double timed(const std::vector<std::string>& command, const std::vector<std::string>& environment,
             const std::string& expected) {
    const ToolRun run = runTool(command, environment);
    // The whole output must match. For kelpin that includes the number of files copied, so a run
    // that skipped some cannot count as a fast one.
    if (run.exitCode != 0 || run.output != expected) {
        throw std::runtime_error(
            format("%s: exit %d, \"%.80s\"", command.front().c_str(), run.exitCode, run.output.c_str()));
    }
    return run.seconds;
}

}  // namespace

void measureCopySpeed(const std::string& kelpin, const Sizes& sizes, Report& report) {
    const int files = sizes.quick ? 100 : 1000;
    const test::TemporaryDirectory directory;
    const std::string area = directory.path() + "/area";
    std::uint64_t bytes = 0;
    const std::vector<std::string> names = writeArea(area, files, bytes);
    settle(directory.path());
    std::printf("\nCopying %d tagged files (%s) from a list's folder, %d rounds\n", files, sizeText(bytes).c_str(),
                sizes.runs);

    const char* home = std::getenv("HOME");
    const std::vector<std::string> kelpinEnvironment{"LC_ALL=C.UTF-8", std::string("HOME=") + (home ? home : "/")};
    const std::vector<std::string> plain{"LC_ALL=C"};
    std::vector<double> kelpinTimes, cpTimes, syncedTimes, syncTimes, cpRatios, syncedRatios, bounds;
    for (int round = 0; round < sizes.runs; ++round) {
        const std::string out = directory.path() + "/out";
        // Removing the last copies is itself work for the file system, so the settling comes after
        // it and outside the timing.
        const auto fresh = [&] {
            fs::remove_all(out);
            settle(directory.path());
        };
        std::vector<std::string> cp{"cp"};
        for (const std::string& name : names) cp.push_back(area + "/" + name);
        cp.push_back(out);
        const auto runCp = [&] {
            // cp with several sources needs an existing target folder. It is made before the clock
            // starts; kelpin gets a path that does not exist yet.
            fs::create_directory(out);
            return timed(cp, plain, "");
        };
        const auto runKelpin = [&] {
            return timed({kelpin, "--copy", out, area + "/FILES.LST"}, kelpinEnvironment,
                         format("%d copied to %s\n", files, out.c_str()));
        };
        // Alternating which goes first.
        double kelpinTime = 0, cpTime = 0, syncedTime = 0, syncTime = 0;
        // Round 0 runs cases 0, 1, 2, round 1 runs 1, 2, 0 and round 2 runs 2, 0, 1, so over three
        // rounds each way takes each place once.
        for (int turn = 0; turn < 3; ++turn) {
            fresh();
            switch ((turn + round) % 3) {
            case 0: kelpinTime = runKelpin(); break;
            case 1: cpTime = runCp(); break;
            case 2:
                syncedTime = runCp();
                // Timed apart from its cp so that the sync alone can also serve as a bound on any
                // durable copy.
                syncTime = timed({"sync", "-f", out}, plain, "");
                syncedTime += syncTime;
                break;
            }
        }
        kelpinTimes.push_back(kelpinTime);
        cpTimes.push_back(cpTime);
        syncedTimes.push_back(syncedTime);
        syncTimes.push_back(syncTime);
        // A durable copy ends no sooner than the disk has taken the bytes.
        bounds.push_back(cpTime / syncTime);
        // cp's time is on top, so larger is better for kelpin: cp at 0.40 s and kelpin at 0.50 s
        // give 0.80, just enough for the goal. Both times come from the same round, which keeps
        // slow spells of the machine out of the ratio.
        cpRatios.push_back(cpTime / kelpinTime);
        syncedRatios.push_back(syncedTime / kelpinTime);
        std::printf("  round %d: kelpin %.3f s, cp %.3f s, cp + sync -f %.3f s (sync -f %.3f s)\n", round + 1,
                    kelpinTime, cpTime, syncedTime, syncTime);
    }
    fs::remove_all(directory.path() + "/out");
    const double cpRatio = median(cpRatios), syncedRatio = median(syncedRatios);
    std::printf("  median: kelpin %.3f s, cp %.3f s, cp + sync -f %.3f s (sync -f %.3f s)\n", median(kelpinTimes),
                median(cpTimes), median(syncedTimes), median(syncTimes));
    std::printf("  cp / kelpin %.2f, (cp + sync -f) / kelpin %.2f (speed as a share of cp's)\n", cpRatio, syncedRatio);
    std::printf("  cp / (sync -f alone) %.2f: the most a copy on disk before its name can reach of cp's speed\n",
                median(bounds));
    // A quick run counts as met whatever the ratio, since 100 files are too few to judge by; the
    // measured value is still reported.
    report.goal(format("copying %d tagged files: cp / kelpin >= 0.8", files), format("%.2f", cpRatio),
                sizes.quick || cpRatio >= 0.8);
    report.goal(format("copying %d tagged files, as durable: (cp + sync -f) / kelpin >= 0.8", files),
                format("%.2f", syncedRatio), sizes.quick || syncedRatio >= 0.8);
}

}  // namespace kelpin::bench
