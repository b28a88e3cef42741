// A whole run of the program on the scripted terminal, over a fuzzed file list
// and driven by fuzzed keys. Nothing may crash, and where the list is text the
// tag file is always what it held before (its unfinished tag cut off, or, once
// erased, a header line) followed by whole CR LF lines that exist in the list.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>
#include <unistd.h>

#include "discs/content_kind.h"
#include "files/posix_io.h"
#include "files/text_file.h"
#include "fuzz_check.h"
#include "support/file_bytes.h"
#include "support/program_run.h"
#include "support/tag_file_header.h"
#include "support/temporary_directory.h"

namespace {

using kelpin::Key;
using kelpin::fuzz::check;

constexpr std::size_t maxKeys = 64;
constexpr std::size_t maxEarlierTagBytes = 256;

// A byte is the key of that character, except: CR and LF are Enter, BS is
// Backspace, ESC Escape, DEL an unknown key, and '~' a wait that lets any
// pause run out.
// '/', '\\' and '.' are unknown keys too, so that a name typed at a later name
// prompt never leaves the run's directory nor names a file already in it.
void scriptKey(kelpin::ScriptedTerminal& terminal, char byte) {
    switch (byte) {
    case '\r':
    case '\n': terminal.key(Key::enter()); break;
    case '\b': terminal.key(Key::backspace()); break;
    case '\x1B': terminal.key(Key::escape()); break;
    case '~': terminal.idle(3000); break;
    case '\x7F':
    case '/':
    case '\\':
    case '.': terminal.key(Key::other()); break;
    default: terminal.key(Key::character(static_cast<unsigned char>(byte)));
    }
}

// The lines the list holds, split independently of the reader: at LF or CR
// LF, a final Ctrl-Z dropped, each line whole however long. A Ctrl-Z with no
// line before it ends an empty line of its own.
std::set<std::string, std::less<>> linesOf(std::string_view list) {
    std::set<std::string, std::less<>> lines;
    if (list == "\x1A") lines.emplace();
    if (list.ends_with('\x1A')) list.remove_suffix(1);
    while (!list.empty()) {
        const std::size_t lineFeed = list.find('\n');
        std::string_view line = list.substr(0, lineFeed);
        list.remove_prefix(lineFeed == std::string_view::npos ? list.size() : lineFeed + 1);
        if (lineFeed != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
        lines.emplace(line);
    }
    return lines;
}

// True when text is nothing but CR LF lines that the list holds.
bool isTaggedLines(std::string_view text, const std::set<std::string, std::less<>>& listLines) {
    while (!text.empty()) {
        const std::size_t lineEnd = text.find("\r\n");
        if (lineEnd == std::string_view::npos) return false;
        if (!listLines.contains(text.substr(0, lineEnd))) return false;
        text.remove_prefix(lineEnd + 2);
    }
    return true;
}

// A header line of this list, as start-up (or erasing) writes it, and its CR LF.
std::size_t headerLength(std::string_view text) {
    static const std::regex header(kelpin::test::tagFileHeaderPattern(R"(LIST\.TXT)"));
    const std::size_t lineEnd = text.find("\r\n");
    if (lineEnd == std::string_view::npos || !std::regex_match(text.begin(), text.begin() + lineEnd, header)) return 0;
    return lineEnd + 2;
}

// The bytes in C notation, for the report of a finding.
std::string escaped(std::string_view bytes) {
    std::string text;
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        if (value >= 0x20 && value < 0x7F && byte != '\\') {
            text += byte;
        } else {
            char code[8];
            std::snprintf(code, sizeof code, "\\x%02x", value);
            text += code;
        }
    }
    return text;
}

void checkTagFile(const std::string& before, const std::string& list) {
    check(std::filesystem::exists("LIST.TAG"), "the tag file exists after start-up");
    const std::string after = kelpin::test::readBytes("LIST.TAG");
    const auto listLines = linesOf(list);
    const std::string_view text = after;
    // Kept from before the run, or begun again with a header line (a new, an
    // empty or an erased tag file). Earlier content after its last line end
    // is an unfinished tag: a run that opens the tag file cuts it off before
    // it tags anything; a run that never gets that far leaves the file as it was.
    const std::string_view finished = std::string_view(before).substr(0, before.rfind('\n') + 1);
    const bool untouched = !before.empty() && text == before;
    const bool kept = untouched || (!finished.empty() && text.starts_with(finished) &&
                                    isTaggedLines(text.substr(std::min(finished.size(), text.size())), listLines));
    const std::size_t header = headerLength(text);
    const bool begunAgain = header > 0 && isTaggedLines(text.substr(header), listLines);
    if (!kept && !begunAgain) {
        std::fprintf(stderr, "tag file before: %s\ntag file after: %s\nfile list: %s\n", escaped(before).c_str(),
                     escaped(after).c_str(), escaped(list).c_str());
        kelpin::fuzz::fail("the tag file is its earlier content or a header, then whole list lines");
    }
}

bool listIsText() {
    const kelpin::UniqueFd fd(::open("LIST.TXT", O_RDONLY | O_CLOEXEC));
    check(fd.get() >= 0, "the file list can be opened");
    return kelpin::contentKindOf(fd.get(), "LIST.TXT") == kelpin::ContentKind::text;
}

// The print spooler's stand-in, made once: PATH holds only its directory, so
// the system's own lp is never reached. What it does in a run is named in the
// file lp-behaviour of the run's directory; for "missing" the script is moved
// aside for the run. (Changing PATH for each run would leak in setenv and
// make every run pay for a leak check.)
const char* const behaviours[] = {"prints", "fails", "killed", "stops-early", "missing"};
std::string spoolerDirectory;

void makeSpooler() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kelpin-fuzz-lp-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) kelpin::fuzz::fail("cannot make the spooler's directory");
    spoolerDirectory = pattern;
    const std::string script = spoolerDirectory + "/lp";
    kelpin::test::writeBytes(script,
                             "#!/bin/sh\n"
                             "PATH=/usr/bin:/bin\n"
                             "case \"$(cat lp-behaviour)\" in\n"
                             "  prints) exec cat > received ;;\n"
                             "  fails) cat > /dev/null; exit 1 ;;\n"
                             "  killed) cat > /dev/null; kill -TERM $$ ;;\n"
                             "  stops-early) head -c 16 > /dev/null ;;\n"
                             "esac\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    ::setenv("PATH", spoolerDirectory.c_str(), 1);
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(spoolerDirectory, ignored);
    });
}

// Sets the stand-in's behaviour for one run; the destructor puts a script
// moved aside back.
class SpoolerForRun {
public:
    explicit SpoolerForRun(std::uint8_t choice) : behaviour_(behaviours[choice % std::size(behaviours)]) {
        kelpin::test::writeBytes("lp-behaviour", behaviour_);
        if (missing()) std::filesystem::rename(script(), script() + "-aside");
    }
    ~SpoolerForRun() {
        if (missing()) std::filesystem::rename(script() + "-aside", script());
    }
    SpoolerForRun(const SpoolerForRun&) = delete;
    SpoolerForRun& operator=(const SpoolerForRun&) = delete;

private:
    bool missing() const { return behaviour_ == "missing"; }
    static std::string script() { return spoolerDirectory + "/lp"; }

    std::string_view behaviour_;
};

}  // namespace

// The input: from its end, a byte for the printer's behaviour and one that
// says whether the tag file exists already; from its start, the keys, then
// the tag file's earlier content if it exists, and the rest is the file list.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    makeSpooler();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    kelpin::test::TemporaryDirectory dir{kelpin::test::asCurrentDirectory};
    SpoolerForRun printer(input.ConsumeIntegral<std::uint8_t>());

    const bool tagFileExists = input.ConsumeBool();
    const std::string keys = input.ConsumeRandomLengthString(maxKeys);
    std::string before;
    if (tagFileExists) {
        before = input.ConsumeRandomLengthString(maxEarlierTagBytes);
        kelpin::test::writeBytes("LIST.TAG", before);
    }
    const std::string list = input.ConsumeRemainingBytesAsString();
    kelpin::test::writeBytes("LIST.TXT", list);

    kelpin::test::ProgramRun run;
    run.terminal.line("list.txt");
    for (const char key : keys) scriptKey(run.terminal, key);
    run.run();

    // A list whose first bytes make it an image, an archive or a compressed
    // list is opened as one; a damaged one leads to the not-found screen
    // before any tag file is opened. The run must still end cleanly.
    if (listIsText()) checkTagFile(before, list);
    return 0;
}
