/*
 * Writes a made-up tree of file areas and returns the paths and sizes of the lists in it. One
 * Random with a fixed seed supplies names, descriptions, sizes and dates, so an added or removed
 * draw changes what is written after it. For each area the file loop builds the texts of three
 * kinds of list side by side while writing the files, and the lists that area should have are
 * written afterwards.
 */
#include "disc_generator.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace kelpin::bench {

namespace {

// Words of descriptions; none holds the benchmark's needle.
constexpr const char* words[] = {
    "CP/M",    "utility",  "for",   "the",     "Z80",     "8080",     "assembler", "source", "game",   "adventure",
    "BASIC",   "terminal", "modem", "program", "library", "squeezed", "disk",      "copy",   "editor", "screen",
    "version", "update",   "fixes", "public",  "domain",  "Kaypro",   "Osborne",   "print",  "text",   "files",
};

class Random {
public:
    // The seed must not be zero: shifts and exclusive-ors of a zero state give zero again, and
    // next would return nothing else.
    explicit Random(std::uint32_t seed) : state_(seed) {}
    std::uint32_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    std::uint32_t below(std::uint32_t bound) { return next() % bound; }

private:
    std::uint32_t state_;
};

std::string fileName(Random& random) {
    std::string name;
    // Four to eight letters, so with the extension a name has at most 12 characters and fits its
    // column in FILES.BBS.
    const int length = 4 + static_cast<int>(random.below(5));
    for (int i = 0; i < length; ++i) name += static_cast<char>('A' + random.below(26));
    static constexpr const char* extensions[] = {".LBR", ".ARC", ".COM", ".ASM", ".DOC", ".AQM"};
    return name + extensions[random.below(6)];
}

std::string description(Random& random) {
    std::string text;
    const int count = 3 + static_cast<int>(random.below(6));
    for (int i = 0; i < count; ++i) text += std::string(i ? " " : "") + words[random.below(std::size(words))];
    return text;
}

std::uint64_t writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    // The stream buffers, so a full disk may show only at the flush; without this check a short
    // file would pass as written.
    if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
    return bytes.size();
}

}  // namespace

GeneratedDisc writeDiscTree(const std::string& root, int areas, int filesPerArea) {
    GeneratedDisc disc;
    Random random(0x5eed1234u);
    for (int area = 0; area < areas; ++area) {
        char folder[32];
        // Areas count from 0 here and from 1 in the names: area 29 is SET01/AREA030 and area 30 is
        // SET02/AREA031.
        std::snprintf(folder, sizeof folder, "SET%02d/AREA%03d", area / 30 + 1, area + 1);
        const std::filesystem::path path = std::filesystem::path(root) / folder;
        std::filesystem::create_directories(path);
        std::string bbs, index, descriptions;
        for (int file = 0; file < filesPerArea; ++file) {
            const std::string name = fileName(random);
            const std::string text = description(random);
            char line[160];
            // The longest line has 32 characters of columns, 79 of description (eight words of
            // nine letters and seven blanks) and CR LF, 113 in all, so the buffer does not cut it.
            std::snprintf(line, sizeof line, "%-12s %7u  %02u-%02u-8%u  %s\r\n", name.c_str(),
                          1024 + random.below(90000), 1 + random.below(12), 1 + random.below(28), random.below(10),
                          text.c_str());
            bbs += line;
            index += name + "\t" + text + "\r\n";
            descriptions += name + " " + text + "\r\n";
            // The bound below is drawn again before each pass, from 200 to 599, so a file has at
            // least 200 bytes and stays under 700.
            std::string bytes;
            while (bytes.size() < 200 + random.below(400)) bytes += description(random) + "\r\n";
            writeFile(path / name, bytes);
        }
        auto list = [&](const char* name, const std::string& bytes, bool shown) {
            disc.lists.push_back(std::string(folder) + "/" + name);
            const std::uint64_t size = writeFile(path / name, bytes);
            disc.listBytes += size;
            if (shown) disc.shownListBytes += size;
        };
        list("FILES.BBS", bbs, true);
        // Areas 0, 5, 10 and so on get the index. Multiples of 10 are also multiples of 5, so a
        // folder with DESCRIPT.ION has all three lists; 600 areas make 600 + 120 + 60 = 780 lists.
        if (area % 5 == 0) list("00-INDEX.TXT", index, false);
        if (area % 10 == 0) list("DESCRIPT.ION", descriptions, false);
    }
    return disc;
}

std::vector<std::string> listGlobs() {
    return {"FILES.BBS",   "00-INDEX.TXT", "00_INDEX.TXT", "FILES.LST",   "FILES.TXT",
            "WILDCAT.TXT", "DESCRIPT.ION", "ALLFILES.LST", "ALLFILES.TXT"};
}

}  // namespace kelpin::bench
