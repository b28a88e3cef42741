#include "screens/tagfile/tag_file_fixture.h"

#include <utility>

#include "program/screen_loop.h"
#include "state/tag_file_rules.h"
#include "support/file_bytes.h"

namespace kelpin::test {

std::optional<Key> WaitingTerminal::readKey(std::optional<Millis> deadline) {
    // Every wait presents first, so the last frame is the screen waited on.
    const ScreenModel& screen = frames().back().screen;
    for (auto& [text, action] : actions_) {
        if (action && shows(screen, text)) std::exchange(action, nullptr)();
    }
    const Millis now = monotonicMillis();
    waits_.push_back(Wait{screen, now, deadline ? std::optional<Millis>(*deadline - now) : std::nullopt});
    return ScriptedTerminal::readKey(deadline);
}

void WaitingTerminal::whenShown(std::string text, std::function<void()> action) {
    actions_.emplace_back(std::move(text), std::move(action));
}

bool shows(const ScreenModel& screen, std::string_view text) {
    for (int row = 1; row <= screenRows; ++row) {
        if (screen.rowText(row).find(text) != std::string::npos) return true;
    }
    return false;
}

bool sameScreen(const ScreenModel& a, const ScreenModel& b) {
    for (int row = 1; row <= screenRows; ++row) {
        for (int column = 1; column <= screenColumns; ++column) {
            if (!(a.cell(row, column) == b.cell(row, column))) return false;
        }
    }
    return a.cursorRow() == b.cursorRow() && a.cursorColumn() == b.cursorColumn();
}

void TagFileSession::open(std::string_view tagBytes, const char* storedTagName) {
    writeBytes(listName, listBytes);
    writeBytes(storedTagName, tagBytes);
    AppState& state = session.state;
    state.listName = listName;
    state.tagName = tagName;
    state.headerLine = headerLine;
    state.listFile = openForReading(listName);
    state.tagFile = openForAppending(tagName);
}

void TagFileSession::tag(std::string_view line) {
    session.state.tagFile.writeLine(line);
    reopenTagFile(session.state);
}

bool TagFileSession::runProgram() {
    try {
        kelpin::runProgram(session);
        return true;
    } catch (const ScriptEnded&) {
        return false;
    }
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
