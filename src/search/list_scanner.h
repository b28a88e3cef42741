#pragma once

// The search of the file list, as a whole.
//
// Requirement. Every line that holds the search string (ASCII letters in
// either case) is offered as a hit. Every line passed over is drawn in the
// progress display, from row 2 with 30 blanks after it, so that an earlier,
// longer line's tail stays in view past a shorter one's. Only the lines
// still showing need be drawn: going back from the latest, each line longer
// than all after it (the lengths' running maxima from the end), as far as
// one that covers every display before it, and the first line.
//
// Words, and the plain terms they stand for: a settled line is a complete
// line (what follows its LF can no longer change it); the view is the bytes
// in the buffer (bufferedAhead); the stretch is the lines passed since the
// last report to PassedLines; the lines still showing are the lengths'
// running maxima from the end, as above.
//
// Steps:
//
//   loop:
//     view = the bytes in the buffer
//     if the view is big: split it at a line start, the first half for
//       this thread, the second for the scan thread, and join them after
//     hit = first place in the view where the string lies inside one line
//     stretch = the settled lines before the hit's line (all of them, if none)
//     pass stretch's lines still showing:
//       latest = stretch's last line
//       if latest covers what lies before it: pass latest and the first line
//       else: going back, each line longer than all after it, then the first
//     if hit: offer its line, go on after it
//     else: keep the unsettled tail, read on; a line too long for the buffer
//       is gone through in slices, the LF and the string looked for at once
//
// Speed devices:
//   - Three of the string's rarest bytes filter 64 or 128 places a step, two
//     vectors, one branch; only places that pass are compared in full
//     (case_blind_matcher.cpp, the byte compares in vector_bytes.h).
//   - A vector width for each processor, the widest it has, capped by
//     KELPIN_VECTOR_WIDTH (vector_width.h).
//   - The bytes are looked at where the kernel keeps them, a map of the file
//     (files/mapped_window.h); nothing is copied or folded.
//   - While the matcher reads a half, its loop fills a byte a 64-byte block,
//     the longest line that can end there (line_end_summary.h), so that the
//     lines still showing are found from a 64th of the bytes.
//   - Without a summary, going back over line ends as bit masks, 64 bytes a
//     block, short lines four blocks a step (line_lengths.cpp); where the
//     latest line covers, one cheap test of the rest (stretch_lines.cpp).
//   - A big view in two halves at once, each byte read by one thread
//     (view_halves.h: the split, the scan thread and the join).
//   - A long line: the matcher's steps look for the LF as they read
//     (CaseBlindMatcher::findBeforeLineFeed).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/held_line.h"
#include "files/text_file.h"
#include "search/case_blind_matcher.h"
#include "search/stretch_lines.h"
#include "search/view_halves.h"

namespace kelpin {

// A line without the needle, as shownText gives it, and the byte after it.
struct PassedLine {
    std::string text;
    std::int64_t position;
};

// Where the lines without the needle go, a stretch at a time: of each
// stretch only the lines whose display the screen could still show, oldest
// first.
class PassedLines {
public:
    virtual void pass(const std::vector<PassedLine>& lines) = 0;

    // A passed line at least this long covers the display of every line
    // before it in its stretch, so those are not passed on.
    std::size_t coveringLength() const { return coveringLength_; }

    // The longest earlier line that a line of this length, passed now,
    // covers: its own length, or more where the screen lets a display's
    // trailing blanks hide longer lines. Asked before a stretch is passed.
    virtual std::size_t longestCoveredBy(std::size_t length) const { return length; }

protected:
    explicit PassedLines(std::size_t coveringLength) : coveringLength_(coveringLength) {}
    ~PassedLines() = default;

private:
    std::size_t coveringLength_;
};

// Goes through the file list from where it stands to find the lines that
// hold the needle (letters in either case, as the fold says). Its cost is the bytes it
// reads, not the lines: the matcher finds candidates in all that is in view
// at a time, lines are split only around a match, and of the lines passed
// over only those whose progress display would still show are looked at.
class ListScanner {
public:
    struct Found {
        HeldLine line;
        std::int64_t position;  // the byte after the line
    };

    ListScanner(TextFile& list, std::string_view needle, PassedLines& passed, const CaseFold& fold = CaseFold());

    // The next line holding the needle, passing the lines before it.
    // Returns: the line, or none once the list is read to its end; the
    // list's position is then after that line, or at its end.
    // Throws: FileError where the list cannot be read, or no longer holds
    // what was read (before anything read reaches PassedLines).
    // Thread: one caller; a scan thread of its own goes through half of a
    // big view beside it and is waited for before this returns.
    std::optional<Found> next();

    // Lines longer than this are gone through in pieces.
    static constexpr std::size_t longestBufferedLine = 64 * 1024;

private:
    // The first place from `from` on where the needle lies inside one line
    // of view; npos when none is settled by what the view holds.
    std::size_t findMatch(std::string_view view, std::size_t from);
    // With nothing in view: reads on; false once the list is at its end.
    bool readOnFromEmptyView();
    // The line that holds the match at `match`, once what follows settles
    // it: the lines before it are passed and the list is left after it.
    // None while it is not settled.
    std::optional<Found> matchedLine(std::string_view view, std::size_t match);
    // At the file's end, where every line is settled: passes the lines left.
    void passLastLines(std::string_view view);
    // The line from lineStart on is not settled yet: passes the lines before
    // it, and reads it again with more after it, or goes into it in pieces
    // when it is too long for the buffer (matched: the needle is in it).
    void passUpToUnsettledLine(std::string_view view, std::size_t lineStart, bool matched);
    // What the screen lets a stretch's latest line cover.
    StretchCover coverOf(const StretchLine& latest) const;
    // Splits a big view in two halves gone through at once; where no match
    // is found, the stretch passed is that of all its settled lines.
    void shareView(std::string_view view);
    // Passes on the lines of view[0, end) that would still show, then lets
    // the screen present. The first thing done with a view once the matcher
    // is through it, before the list moves on.
    void passStretch(std::string_view view, std::size_t end);
    // Passes on passedLines_, once the bytes they came from are confirmed.
    void passLines();
    std::optional<Found> throughLongLine();
    // Goes through the view of a long line a slice at a time, the search for
    // its LF and the matcher over the same slice while it is in the cache:
    // where the LF is, or npos; notes a match in the line's bytes settled.
    std::size_t throughLongLinePiece(std::string_view view);
    // Reads on; false when the list has nothing more, which must then be at
    // its end.
    bool readMore();

    // Bytes of a long line gone through at a time, the search for its LF
    // and the matcher over the same slice: small enough to stay in the
    // core's cache.
    static constexpr std::size_t scanSlice = 64 * 1024;

    TextFile& list_;
    CaseBlindMatcher matcher_;
    const std::size_t needleLength_;
    // A needle with a line feed can lie in no line.
    const bool needleFitsALine_;
    PassedLines& passed_;
    ViewHalves halves_;
    // Whether the list's last read found nothing more.
    bool atFileEnd_ = false;
    // A line too long for the buffer, gone through in pieces.
    bool inLongLine_ = false;
    bool longLineMatched_ = false;
    HeldLineBuilder longLine_;
    std::vector<StretchLine> lines_;
    std::vector<PassedLine> passedLines_;
};

}  // namespace kelpin
