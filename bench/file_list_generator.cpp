#include "file_list_generator.h"

#include <array>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string_view>

namespace kelpin::bench {

namespace {

// xorshift64*: fast, and the same list for the same seed.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::size_t below(std::size_t n) {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return static_cast<std::size_t>((state_ * 2685821657736338717ULL) % n);
    }

private:
    std::uint64_t state_;
};

// clang-format off
constexpr std::array<std::string_view, 64> words{
    "archive",   "utility",  "terminal", "modem",   "driver",   "editor",    "viewer",   "game",
    "shareware", "version",  "update",   "fast",    "small",    "tool",      "for",      "the",
    "with",      "and",      "docs",     "source",  "included", "color",     "graphics", "sound",
    "board",     "mail",     "door",     "offline", "reader",   "packer",    "compress", "text",
    "screen",    "saver",    "printer",  "network", "menu",     "shell",     "disk",     "cache",
    "memory",    "manager",  "font",     "player",  "music",    "adventure", "puzzle",   "chess",
    "space",     "trader",   "register", "demo",    "patch",    "fixes",     "bugs",     "new",
    "release",   "requires", "EGA",      "VGA",     "mouse",    "support",   "ANSI",     "script",
};
// clang-format on
constexpr std::array<std::string_view, 12> extensions{"ZIP", "ARJ", "LZH", "EXE", "COM", "TXT",
                                                      "DOC", "GIF", "ARC", "PAK", "ZOO", "BAT"};
constexpr std::array<std::string_view, 10> areas{"Communications",  "Utilities",   "Games",      "Graphics",
                                                 "Sound And Music", "Programming", "Text Files", "Door Games",
                                                 "Windows",         "Business"};

class ListWriter {
public:
    ListWriter(const std::string& path, std::uint64_t wanted) : out_(std::fopen(path.c_str(), "wb")), wanted_(wanted) {
        if (!out_) throw std::runtime_error("cannot write " + path);
        std::setvbuf(out_, buffer_.get(), _IOFBF, bufferSize);
    }
    ~ListWriter() {
        if (out_) std::fclose(out_);
    }
    void finish() {
        const bool failed = std::fclose(out_) != 0;
        out_ = nullptr;
        if (failed) throw std::runtime_error("writing the file list failed");
    }

    bool done() const { return written_ >= wanted_; }

    void heading(Random& random) {
        emit("");
        emit(std::string(77, '='));
        line_ = "  Area " + std::to_string(random.below(90) + 1) + ": ";
        line_ += areas[random.below(areas.size())];
        emit(line_);
        emit(std::string(77, '='));
        emit("");
    }

    // NAME.EXT padded to 13 columns, size, date, description.
    void fileLine(Random& random) {
        line_.clear();
        for (std::size_t i = 3 + random.below(6); i > 0; --i) line_ += static_cast<char>('A' + random.below(26));
        if (random.below(4) == 0) line_ += static_cast<char>('0' + random.below(10));
        line_ += '.';
        line_ += extensions[random.below(extensions.size())];
        line_.resize(13, ' ');
        char sizeAndDate[40];
        std::snprintf(sizeAndDate, sizeof sizeAndDate, "%8u  %02u-%02u-%02u  ",
                      static_cast<unsigned>(random.below(2000000) + 100), static_cast<unsigned>(random.below(12) + 1),
                      static_cast<unsigned>(random.below(28) + 1), static_cast<unsigned>(88 + random.below(8)));
        line_ += sizeAndDate;
        description(random, 78);
        emit(line_);
    }

    void descriptionLine(Random& random) {
        line_.assign(33, ' ');
        line_ += "| ";
        description(random, 79);
        emit(line_);
    }

private:
    static constexpr std::size_t bufferSize = 1 << 20;

    void description(Random& random, std::size_t limit) {
        for (bool first = true;; first = false) {
            const std::string_view word = words[random.below(words.size())];
            if (line_.size() + word.size() + 1 > limit) break;
            if (!first) line_ += ' ';
            line_ += word;
            if (random.below(8) == 0) break;
        }
    }

    void emit(std::string_view text) {
        std::fwrite(text.data(), 1, text.size(), out_);
        std::fwrite("\r\n", 1, 2, out_);
        written_ += text.size() + 2;
    }

    std::unique_ptr<char[]> buffer_{new char[bufferSize]};
    std::FILE* out_;
    std::uint64_t wanted_;
    std::uint64_t written_ = 0;
    std::string line_;
};

}  // namespace

void writeFileList(const std::string& path, std::uint64_t bytes) {
    ListWriter writer(path, bytes);
    Random random(0x6b656c70696eULL);
    while (!writer.done()) {
        if (random.below(60) == 0) writer.heading(random);
        writer.fileLine(random);
        for (std::size_t extra = random.below(3); extra > 0; --extra) writer.descriptionLine(random);
    }
    writer.finish();
}

}  // namespace kelpin::bench
