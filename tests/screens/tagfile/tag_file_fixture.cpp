/*
 * Sets up the list and tag file for the tag file tests and opens them without the start-up
 * screens, so that a command can be called directly on the session.
 */
#include "screens/tagfile/tag_file_fixture.h"

#include "state/tag_file_rules.h"
#include "support/file_bytes.h"

namespace kelpin::test {

void TagFileSession::open(std::string_view tagBytes, const char* storedTagName) {
    writeBytes(listName, listBytes);
    // Stored under one name but opened below as tagName, so another case tests the lookup.
    writeBytes(storedTagName, tagBytes);
    // Opened as the tag file stands, even empty; the commands know the header.
    openFiles(listName, tagName);
    // Set by hand because start-up is skipped; erasing writes this line.
    session.state.headerLine = headerLine;
}

void TagFileSession::tag(std::string_view line) {
    session.state.tagFile.writeLine(line);
    reopenTagFile(session.state);
}

void TagFileSession::pressKeys(int keys) { terminal.type(std::string(static_cast<std::size_t>(keys), ' ')); }

std::string numberedTagFile(int lines) {
    std::string bytes;
    for (int line = 1; line <= lines; ++line) {
        bytes += line == 1 ? TagFileSession::headerLine : "LINE" + std::to_string(line) + ".ZIP  Tagged line";
        bytes += "\r\n";
    }
    return bytes;
}

}  // namespace kelpin::test
