#pragma once

#include <string>
#include <string_view>

#include "support/program_run.h"
#include "support/tag_file_header.h"
#include "support/temporary_directory.h"
#include "support/waiting_terminal.h"

namespace kelpin::test {

// A session in a temporary directory of its own, on FILES.LST and FILES.TAG,
// that keeps the screen of every wait.
struct TagFileSession : ProgramRunOn<WaitingTerminal> {
    static constexpr const char* listName = "FILES.LST";
    static constexpr const char* tagName = "FILES.TAG";
    static constexpr const char* listBytes = "GAME.ZIP  A game\r\nTOOL.ARJ  A tool\r\n";
    static inline const std::string headerLine = tagFileHeaderLine(listName);

    // Writes both files and opens them as start-up leaves them; the tag file
    // may be stored under a name that differs in case.
    void open(std::string_view tagBytes, const char* storedTagName = tagName);
    // Appends a line as the page viewer tags one: written, then reopened.
    void tag(std::string_view line);
    // Scripts that many key presses, one for each wait of a viewing.
    void pressKeys(int keys);

    TemporaryDirectory dir{asCurrentDirectory};
};

// The header line followed by numbered lines, `lines` in all, CR LF each.
std::string numberedTagFile(int lines);

}  // namespace kelpin::test
