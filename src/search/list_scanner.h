#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/held_line.h"
#include "files/text_file.h"
#include "search/case_blind_matcher.h"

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
// hold the needle (ASCII letters in either case). Its cost is the bytes it
// reads, not the lines: the matcher finds candidates in all that is in view
// at a time, lines are split only around a match, and of the lines passed
// over only those whose progress display would still show are looked at.
class ListScanner {
public:
    struct Found {
        HeldLine line;
        std::int64_t position;  // the byte after the line
    };

    ListScanner(TextFile& list, std::string_view needle, PassedLines& passed);

    // The next line holding the needle, or none once the list is read to its
    // end; the list's position is then after that line, or at its end.
    std::optional<Found> next();

    // Lines longer than this are gone through in pieces.
    static constexpr std::size_t longestBufferedLine = 64 * 1024;

private:
    // The first place from `from` on where the needle lies inside one line
    // of view; npos when none is settled by what the view holds.
    std::size_t findMatch(std::string_view view, std::size_t from);
    // The matcher's first find from `from` on, a slice at a time, each slice
    // then looked at by the cover watch while its bytes are in the cache.
    std::size_t findInSlices(std::string_view view, std::size_t from);
    // The index after a line whose content ends at contentEnd: past its line
    // end, and past a final Ctrl-Z that goes with it.
    std::size_t afterLine(std::string_view view, std::size_t contentEnd) const;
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
    // Passes on the lines of view[0, end) that would still show, then lets
    // the screen present.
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

    // Whether the latest line of a stretch covers all before it: no line
    // before it is longer than the screen lets its display cover. Looked at
    // beside the matcher, in the slices it goes through, where the stretch is
    // known before the matcher runs; otherwise when the stretch is passed.
    class CoverWatch {
    public:
        // For the stretch view[0, end) of whole lines; none where end is 0.
        void start(std::string_view view, std::size_t end, const PassedLines& passed);
        // Looks at the whole lines before `upTo` not looked at yet.
        void lookUpTo(std::string_view view, std::size_t upTo);
        // For the stretch view[0, end) whose latest line starts at
        // latestStart and is `length` long, looking at what is left of it.
        bool latestCoversAll(std::string_view view, std::size_t end, std::size_t latestStart, std::size_t length,
                             const PassedLines& passed);

    private:
        // The run without an LF too long to be covered; 0 while not looking.
        std::size_t uncovered_ = 0;
        std::size_t end_ = 0;
        std::size_t latestStart_ = 0;
        std::size_t lookedTo_ = 0;
        bool mayBeLonger_ = false;
    };
    // Bytes the matcher goes through before the cover watch looks at them:
    // small enough to stay in the core's cache.
    static constexpr std::size_t scanSlice = 64 * 1024;

    TextFile& list_;
    CaseBlindMatcher matcher_;
    const std::size_t needleLength_;
    // A needle with a line feed can lie in no line.
    const bool needleFitsALine_;
    PassedLines& passed_;
    CoverWatch coverWatch_;
    // Whether the list's last read found nothing more.
    bool atFileEnd_ = false;
    // A line too long for the buffer, gone through in pieces.
    bool inLongLine_ = false;
    bool longLineMatched_ = false;
    HeldLineBuilder longLine_;
    struct Entry {
        std::size_t start;
        std::size_t contentEnd;
        std::size_t after;
    };
    std::vector<Entry> entries_;
    std::vector<PassedLine> passedLines_;
};

}  // namespace kelpin
