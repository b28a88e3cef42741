/*
 * Writes the file lists that the benchmarks search, each shape by its own function, repeatable
 * because they draw from a Random with one fixed seed. Most shapes go through ListWriter, which
 * builds a line in a reused string, adds the line end and counts bytes until the wanted size is
 * reached. Very long lines go through SparseFile instead, which sets the length first and fills in
 * scattered blocks. Both need finish called at the end: it puts the data on disk and reports
 * failure, which their destructors do not.
 */
#include "file_list_generator.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

#include "console/cp437.h"
#include "console/utf8.h"

namespace kelpin::bench {

namespace {

// xorshift64*: fast, and the same list for the same seed.
class Random {
public:
    // The seed must not be zero, or the state would stay zero for good.
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::size_t below(std::size_t n) {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        // The product is only the output; the state keeps its value from before the
        // multiplication. `n` must not be zero.
        return static_cast<std::size_t>((state_ * 2685821657736338717ULL) % n);
    }

private:
    std::uint64_t state_;
};

constexpr std::uint64_t seed = 0x6b656c70696eULL;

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
// Words of lists from Europe, in both cases, with the letters beyond ASCII
// that code page 437 holds; the descriptions of its shape draw from these and
// the words above, 48 of 112.
// clang-format off
constexpr std::array<std::string_view, 48> europeanWords{
    "für",       "Spiel",      "Größe",    "Menü",      "Übersicht", "Lösung",     "Drucker",   "Schrift",
    "Mäuse",     "ÄNDERUNGEN", "Änderung", "Télécharger", "ÉDITEUR", "éditeur",    "Français",  "réseau",
    "Première",  "fenêtre",    "Oberfläche", "Hilfsprogramm", "Bildschirm", "SCHNELL", "Übungen", "Spaß",
    "Würfel",    "Königin",    "Straße",   "Gerät",     "ÜBERTRAGUNG", "MENÜ",     "Système",   "Données",
    "Crème",     "Café",       "Brücke",   "Köln",      "Zürich",    "Ärger",      "ÖFFNEN",    "Lüfter",
    "Tastatur",  "Geräte",     "Grüße",    "GRÖSSE",    "Hülle",     "FÜR",        "Übel",      "Schlüssel",
};
// clang-format on
constexpr std::array<std::string_view, 12> extensions{"ZIP", "ARJ", "LZH", "EXE", "COM", "TXT",
                                                      "DOC", "GIF", "ARC", "PAK", "ZOO", "BAT"};
constexpr std::array<std::string_view, 10> areas{"Communications",  "Utilities",   "Games",      "Graphics",
                                                 "Sound And Music", "Programming", "Text Files", "Door Games",
                                                 "Windows",         "Business"};

char capital(Random& random) { return static_cast<char>('A' + random.below(26)); }

// The text in random letter case.
std::string mixedCase(Random& random, std::string_view text) {
    std::string mixed(text);
    for (char& c : mixed) {
        // The draw comes before the letter test, so each character uses one draw, whether it is a
        // letter or not. Bytes outside a to z are left as they are.
        if (random.below(2) == 0 && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return mixed;
}

// Builds lines and writes each followed by the line end, through a large
// buffer, until about `wanted` bytes are written; with `exact`, the output
// stops at exactly `wanted` bytes. Descriptions are of `descriptionWords`.
class ListWriter {
public:
    // The line end and the description words are kept as views, so what they point to must outlive
    // the writer.
    ListWriter(const std::string& path, std::uint64_t wanted, std::string_view lineEnd = "\r\n", bool exact = false,
               std::span<const std::string_view> descriptionWords = words)
        : out_(std::fopen(path.c_str(), "wb")),
          wanted_(wanted),
          lineEnd_(lineEnd),
          exact_(exact),
          descriptionWords_(descriptionWords) {
        if (!out_) throw std::runtime_error("cannot write " + path);
        // Has to come before the first write to the stream. The buffer must also outlive the
        // stream: the destructor's body closes the file before the members are destroyed.
        std::setvbuf(out_, buffer_.get(), _IOFBF, bufferSize);
    }
    ~ListWriter() {
        if (out_) std::fclose(out_);
    }
    // On disk before anything is timed: no write-back runs beside the timed
    // searches.
    void finish() {
        // The flush must come first, because fsync covers only what has left the stream's buffer.
        // Clearing out_ then keeps the destructor from closing the file a second time.
        const bool failed = std::fflush(out_) != 0 || ::fsync(fileno(out_)) != 0 || std::fclose(out_) != 0;
        out_ = nullptr;
        if (failed) throw std::runtime_error("writing a file list failed");
    }

    // Asked between lines, so without `exact` the last line is written whole: twelve-character
    // lines take 14 bytes, and 100 wanted bytes give 8 lines, 112 bytes.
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

    // NAME.EXT padded to 13 columns, size, date, description; `extraWord`,
    // when given, stands at a random place among the description's words.
    void fileLine(Random& random, std::string_view extraWord = {}) {
        line_.clear();
        appendFileName(random, 3 + random.below(6));
        if (random.below(4) == 0) line_ += static_cast<char>('0' + random.below(10));
        // The longest name is eight letters, a period, three letters and a digit, 13 characters,
        // so this pads and does not cut. The size column then still has a leading blank, as its
        // largest number, 2000099, fills seven of eight places.
        line_.resize(13, ' ');
        char sizeAndDate[40];
        std::snprintf(sizeAndDate, sizeof sizeAndDate, "%8u  %02u-%02u-%02u  ",
                      static_cast<unsigned>(random.below(2000000) + 100), static_cast<unsigned>(random.below(12) + 1),
                      static_cast<unsigned>(random.below(28) + 1), static_cast<unsigned>(88 + random.below(8)));
        line_ += sizeAndDate;
        description(random, 78, extraWord);
        emit(line_);
    }

    void descriptionLine(Random& random) {
        // 13 columns of name and 20 of size and date put a file line's description at column 33,
        // where this line's bar goes.
        line_.assign(33, ' ');
        line_ += "| ";
        description(random, 79);
        emit(line_);
    }

    void emptyLine() { emit(""); }

    // Exactly twelve characters: eight capitals, a period, an extension.
    void twelveCharacterLine(Random& random) {
        line_.clear();
        appendFileName(random, 8);
        emit(line_);
    }

private:
    static constexpr std::size_t bufferSize = 1 << 20;

    void appendFileName(Random& random, std::size_t letters) {
        for (; letters > 0; --letters) line_ += capital(random);
        line_ += '.';
        line_ += extensions[random.below(extensions.size())];
    }

    // `limit` is for the whole line, including what line_ already holds. The loop ends when the
    // next word no longer fits, or after any word with a chance of one in eight.
    void description(Random& random, std::size_t limit, std::string_view extraWord = {}) {
        const std::size_t extraAt = random.below(4);
        for (std::size_t count = 0;; ++count) {
            const std::string_view word = descriptionWords_[random.below(descriptionWords_.size())];
            // Room is kept for the extra word and two blanks while it is still to be placed, so
            // once one word is in, the extra word fits even when it is added after the loop.
            if (line_.size() + word.size() + extraWord.size() + 2 > limit) break;
            if (count > 0) line_ += ' ';
            if (count == extraAt && !extraWord.empty()) {
                line_ += extraWord;
                line_ += ' ';
                // Emptying it marks it as placed and gives its reserved room back to the following
                // words.
                extraWord = {};
            }
            line_ += word;
            if (random.below(8) == 0) break;
        }
        if (!extraWord.empty()) {
            line_ += ' ';
            line_ += extraWord;
        }
    }

    void emit(std::string_view text) {
        write(text);
        write(lineEnd_);
    }
    void write(std::string_view bytes) {
        // With 98 of 100 bytes written, a text of five is cut to two, and later texts are cut to
        // nothing. In this mode written_ cannot pass wanted_, so the subtraction does not wrap.
        if (exact_)
            bytes =
                bytes.substr(0, static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size(), wanted_ - written_)));
        std::fwrite(bytes.data(), 1, bytes.size(), out_);
        written_ += bytes.size();
    }

    std::unique_ptr<char[]> buffer_{new char[bufferSize]};
    std::FILE* out_;
    std::uint64_t wanted_;
    std::string_view lineEnd_;
    bool exact_;
    std::span<const std::string_view> descriptionWords_;
    std::uint64_t written_ = 0;
    std::string line_;
};

void writeRealisticLines(ListWriter& writer) {
    // Starting from the seed each time means that, with the same words and line end, a shorter
    // list begins just like a longer one.
    Random random(seed);
    while (!writer.done()) {
        if (random.below(60) == 0) writer.heading(random);
        writer.fileLine(random);
        for (std::size_t extra = random.below(3); extra > 0 && !writer.done(); --extra) writer.descriptionLine(random);
    }
    writer.finish();
}

// A file that gets its full length at once and then data at chosen offsets. The gaps read as zero
// bytes and, where the file system supports holes, take no space, so huge lines are quick to make.
class SparseFile {
public:
    SparseFile(const std::string& path, std::uint64_t size)
        : path_(path), fd_(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)) {
        if (fd_ < 0 || ::ftruncate(fd_, static_cast<off_t>(size)) != 0) fail();
    }
    ~SparseFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    void put(std::uint64_t offset, std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t done = ::pwrite(fd_, bytes.data(), bytes.size(), static_cast<off_t>(offset));
            // An interrupted write is repeated and a partial one goes on from where it stopped. A
            // result of zero counts as failure, so the loop cannot run forever.
            if (done < 0 && errno == EINTR) continue;
            if (done <= 0) fail();
            bytes.remove_prefix(static_cast<std::size_t>(done));
            offset += static_cast<std::uint64_t>(done);
        }
    }
    void finish() {
        const int fd = fd_;
        // Given up before the calls below, so that the destructor does not close the descriptor
        // again when fail throws.
        fd_ = -1;
        if (::fsync(fd) != 0 || ::close(fd) != 0) fail();
    }

private:
    // Reads errno, so it must be called right after the call that failed.
    [[noreturn]] void fail() const { throw std::runtime_error("cannot write " + path_ + ": " + std::strerror(errno)); }
    std::string path_;
    int fd_;
};

// Words joined by blanks, `nearMiss` among them now and then, `bytes` long.
std::string wordBlock(Random& random, std::size_t bytes, std::string_view nearMiss) {
    std::string block;
    while (block.size() < bytes) {
        block += random.below(16) == 0 ? mixedCase(random, nearMiss) : std::string(words[random.below(words.size())]);
        block += ' ';
    }
    // Cuts back to the exact length, which may leave the last word incomplete.
    block.resize(bytes);
    return block;
}

}  // namespace

std::string in437(std::string_view text) {
    const std::optional<std::u32string> characters = decodeUtf8(text);
    if (!characters) throw std::runtime_error("not UTF-8: " + std::string(text));
    std::string bytes;
    for (const char32_t character : *characters) {
        // The search starts at 0x20 to skip the glyphs of the control codes, but the byte is
        // counted from the table's start. "für" goes in as four bytes of UTF-8 and comes out as
        // three: 66 81 72 in hexadecimal.
        const auto byte = std::find(cp437Glyphs.begin() + 0x20, cp437Glyphs.end(), character);
        if (byte == cp437Glyphs.end()) throw std::runtime_error("not in code page 437: " + std::string(text));
        bytes += static_cast<char>(byte - cp437Glyphs.begin());
    }
    return bytes;
}

void writeFileList(const std::string& path, std::uint64_t bytes) {
    ListWriter writer(path, bytes);
    writeRealisticLines(writer);
}

void writeFileListIn437(const std::string& path, std::uint64_t bytes) {
    std::vector<std::string> inPage;
    for (const std::string_view word : europeanWords) inPage.push_back(in437(word));
    // Views into inPage are taken only now that it is complete: growing it could move the strings
    // and leave earlier views dangling.
    std::vector<std::string_view> mixed(words.begin(), words.end());
    mixed.insert(mixed.end(), inPage.begin(), inPage.end());
    ListWriter writer(path, bytes, "\r\n", false, mixed);
    writeRealisticLines(writer);
}

void writeOneLine(const std::string& path, std::uint64_t bytes) {
    // A blank as line end joins the realistic lines into a single one, and `exact` cuts it at the
    // wanted size, with no line end at the close.
    ListWriter writer(path, bytes, " ", true);
    writeRealisticLines(writer);
}

void writeEmptyLines(const std::string& path, std::uint64_t count) {
    // An empty line is just CR LF, two bytes, so this gives exactly `count` lines.
    ListWriter writer(path, 2 * count);
    while (!writer.done()) writer.emptyLine();
    writer.finish();
}

void writeTwelveCharacterLines(const std::string& path, std::uint64_t bytes) {
    ListWriter writer(path, bytes);
    Random random(seed);
    while (!writer.done()) writer.twelveCharacterLine(random);
    writer.finish();
}

void writeNearMissLines(const std::string& path, std::uint64_t bytes, std::string_view nearMiss) {
    ListWriter writer(path, bytes);
    // The near miss gets a fresh letter case for each line. The temporary string lives until
    // fileLine returns, long enough for the view it is passed as.
    Random random(seed);
    while (!writer.done()) writer.fileLine(random, mixedCase(random, nearMiss));
    writer.finish();
}

void writeLongLines(const std::string& path, const LongLines& lines) {
    constexpr std::uint64_t blockSpacing = 4ULL << 20;
    constexpr std::size_t blockBytes = 16 << 10;
    // lineBytes includes the CR LF, so an unended last line makes the file two bytes shorter. That
    // case needs a lineCount of at least 1, or the size would wrap below zero.
    const std::uint64_t size = lines.lineCount * lines.lineBytes - (lines.lastLineEnded ? 0 : 2);
    SparseFile file(path, size);
    Random random(seed);
    for (std::uint64_t line = 1; line <= lines.lineCount; ++line) {
        const std::uint64_t start = (line - 1) * lines.lineBytes;
        const std::uint64_t end = start + lines.lineBytes - 2;  // where its CR LF goes
        char name[32];
        std::snprintf(name, sizeof name, "LONG%04llu.ZIP  ", static_cast<unsigned long long>(line));
        // The line starts with a file name and 200 bytes of words. lineBytes must leave room for
        // these and the tail, or the two would overwrite each other.
        file.put(start, name + wordBlock(random, 200, lines.nearMiss));
        // The margin of 256 bytes keeps a block clear of the 64-byte tail. A line of 100 MiB gets
        // 24 blocks, at 4, 8 and so on up to 96 MiB.
        for (std::uint64_t at = start + blockSpacing; at + blockBytes + 256 < end; at += blockSpacing) {
            file.put(at, wordBlock(random, blockBytes, lines.nearMiss));
        }
        // The hit ends right before the line end, so finding it means reading the line to its last
        // byte. Lines count from 1, so a hitLine of 0 puts it nowhere.
        const std::string tail = line == lines.hitLine ? std::string(lines.hit) : wordBlock(random, 64, lines.nearMiss);
        file.put(end - tail.size(), tail);
        if (line < lines.lineCount || lines.lastLineEnded) file.put(end, "\r\n");
    }
    file.finish();
}

}  // namespace kelpin::bench
