#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kelpin::bench {

// Every writer makes the same bytes for the same arguments.

// A made-up BBS file list of about `bytes` bytes of CR LF lines: area
// headings, file lines (name, size, date, description) and indented
// description lines.
void writeFileList(const std::string& path, std::uint64_t bytes);

// The same, in code page 437, its descriptions also of words of lists from
// Europe with letters beyond ASCII in both cases (ä and Ä, ü and Ü, é and
// É, ...).
void writeFileListIn437(const std::string& path, std::uint64_t bytes);

// The text's characters (UTF-8) as code page 437's bytes, as kelpin takes a
// typed string; a character the page lacks is an error.
std::string in437(std::string_view text);

// The same kind of text with a blank in place of every line end: one line of
// exactly `bytes` bytes and no line end at all.
void writeOneLine(const std::string& path, std::uint64_t bytes);

// `count` lines that are empty: CR LF, CR LF, ...
void writeEmptyLines(const std::string& path, std::uint64_t count);

// About `bytes` bytes of lines of exactly twelve characters, each a file name
// such as QWERTYUI.ZIP.
void writeTwelveCharacterLines(const std::string& path, std::uint64_t bytes);

// About `bytes` bytes of file lines that each hold `nearMiss` once, in mixed
// case, followed by a blank or the line end, so that every line is a
// candidate for a search string that begins with it.
void writeNearMissLines(const std::string& path, std::uint64_t bytes, std::string_view nearMiss);

// A list of very long lines in a sparse file: most of each line is a hole
// (NUL bytes that cost no disk), but each line starts as a file line, holds a
// block of real words every few MiB for the reader to scan, and ends in a
// real CR LF.
struct LongLines {
    std::uint64_t lineCount;
    std::uint64_t lineBytes;    // each line with its line end
    bool lastLineEnded = true;  // false: the last line has no CR LF
    std::uint64_t hitLine = 0;  // the line (1-based) whose text ends in `hit`, 0 for none
    std::string_view hit;
    std::string_view nearMiss;  // put among the words of every block
};
void writeLongLines(const std::string& path, const LongLines& lines);

// Strings that the lists above hold nowhere. Names are random capitals of at
// most nine characters and descriptions are words of a fixed list joined by
// blanks, so neither can spell them; the benchmark checks with grep as well.
// The first is of letters the descriptions are full of; the second of ten
// letters they hardly hold, which lets a search that looks for its rarest
// byte first skip most of the list.
inline constexpr std::string_view absentString = "netprint";
inline constexpr std::string_view rareLetterString = "qzjxkvqzjx";
// Strings with a letter beyond ASCII, as a user types them (UTF-8), found
// nowhere in either list, not even with that letter folded: one of common
// letters and ü (0x81, whose capital Ü 0x9A differs from it in three bits);
// a "käse" of ä (0x84, Ä 0x8E); and a near miss only with the fold, of a
// word the 437 list holds in capitals and not as typed (Übersicht, with Ü).
inline constexpr std::string_view foldedCommonString = "drückertreiber";
inline constexpr std::string_view foldedKaeseString = "käsekuchen";
inline constexpr std::string_view foldedNearMissString = "übersichten";
inline constexpr std::string_view nearMissString = "zmode";
inline constexpr std::string_view nearMissSearch = "zmodem";

}  // namespace kelpin::bench
