/*
 * Keeps the screen as a model in memory that the drawing calls change, and hands it to the
 * terminal before waits for keys and, while output runs on, at a limited rate. One drawing at a
 * time may be held back; the public drawing operations put it into the model before their own
 * change, so writes keep their order. Keys come through nextKey, which serves the key a timed
 * pause kept before it asks the terminal.
 */
#include "console/console.h"

#include <cctype>
#include <cstdio>
#include <utility>

#include "console/colours.h"

namespace kelpin {

namespace {

// Letters, digits, the underscore and every byte beyond ASCII (a code page
// 437 letter) make up a word.
bool inWord(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 0x80 || std::isalnum(byte) || c == '_';
}

// Where the last word of an answer starts. As Linux's own line editing, what
// follows the last word goes with it.
std::size_t lastWordStart(std::string_view typed) {
    // Goes back over what is no word, then over the word itself. For "list one, " (10 bytes) the
    // first loop stops at 8 and the second at 5, so Ctrl-W takes 5 characters and leaves "list ".
    std::size_t start = typed.size();
    while (start > 0 && !inWord(typed[start - 1])) --start;
    while (start > 0 && inWord(typed[start - 1])) --start;
    return start;
}

}  // namespace

Console::Console(Terminal& terminal) : terminal_(terminal) {}

void Console::clearScreen() {
    drawPending();
    screen_.clear();
}

void Console::moveTo(int row, int column) {
    drawPending();
    screen_.moveTo(row, column);
}

void Console::setColour(int foreground, int background) {
    drawPending();
    screen_.setColour(foreground, background);
}

void Console::printLine(std::string_view text) {
    drawPending();
    screen_.write(text);
    screen_.lineEnd();
    presentIfDue();
}

void Console::printText(std::string_view text) {
    drawPending();
    screen_.write(text);
    presentIfDue();
}

std::string Console::readLine(std::string_view prompt) {
    drawPending();
    screen_.write(prompt);
    std::string typed;
    for (;;) {
        present();
        const std::optional<Key> key = nextKey(std::nullopt);
        if (!key) continue;
        switch (key->kind) {
        case Key::Kind::Enter:
            screen_.lineEnd();
            // Typing may have taken long; counting the interval from here keeps the first print
            // after it from presenting at once.
            lastPresent_ = terminal_.monotonicMillis();
            return typed;
        case Key::Kind::Backspace: eraseTyped(typed, typed.empty() ? 0 : 1); break;
        case Key::Kind::EraseLine: eraseTyped(typed, typed.size()); break;
        case Key::Kind::EraseWord: eraseTyped(typed, typed.size() - lastWordStart(typed)); break;
        case Key::Kind::Character:
            if (typed.size() < maxTypedLength) {
                typed.push_back(static_cast<char>(key->byte));
                screen_.write(std::string_view(&typed.back(), 1));
            }
            break;
        case Key::Kind::Escape:
        case Key::Kind::Other: break;
        }
    }
}

void Console::eraseTyped(std::string& typed, std::size_t count) {
    for (; count > 0; --count) {
        // Callers keep count within the length of typed, since pop_back on an empty string is
        // undefined. Each byte typed took one cell, so both shrink in step.
        typed.pop_back();
        screen_.eraseBack();
    }
}

std::string Console::ask(std::string_view prompt) {
    std::string question(prompt);
    question += "? ";
    std::string answer = readLine(question);
    const auto first = answer.find_first_not_of(' ');
    // Blanks alone are still an answer, told apart from Enter alone.
    if (first == std::string::npos) return answer.empty() ? std::string() : std::string(" ");
    const auto last = answer.find_last_not_of(' ');
    return answer.substr(first, last - first + 1);
}

void Console::beep() { terminal_.beep(); }

void Console::pause(int seconds) {
    present();
    std::optional<Millis> deadline;
    if (seconds > 0) deadline = terminal_.monotonicMillis() + Millis{seconds} * 1000;
    for (;;) {
        const std::optional<Key> key = nextKey(deadline);
        if (key) {
            const bool onlyEnds = key->kind == Key::Kind::Enter || key->kind == Key::Kind::Escape;
            // nextKey has emptied the slot, so no kept key is overwritten. A key kept by an
            // earlier pause ends the next timed pause at once and is kept again.
            if (deadline && !onlyEnds) typedAhead_ = key;
            break;
        }
        if (deadline && terminal_.monotonicMillis() >= *deadline) break;
    }
    lastPresent_ = terminal_.monotonicMillis();
}

std::optional<Key> Console::nextKey(std::optional<Millis> deadline) {
    if (typedAhead_) return std::exchange(typedAhead_, std::nullopt);
    return terminal_.readKey(deadline);
}

void Console::dropTypedKeys() {
    typedAhead_.reset();
    terminal_.dropTypedKeys();
}

void Console::waitUntil(const std::function<bool()>& ready, std::string_view notice) {
    if (ready()) return;
    drawPending();
    // Copied once the held-back drawing is in the model, so that putting the copy back after the
    // wait does not lose it.
    const ScreenModel before = screen_;
    screen_.moveTo(noticeRow, 1);
    screen_.setColour(colour::yellow, colour::black);
    screen_.write(std::string(screenColumns, ' '));
    screen_.moveTo(noticeRow, 1);
    screen_.write(notice.substr(0, screenColumns));
    dropTypedKeys();
    present();
    // A key ends the sleep early; it was typed during the wait, so it goes.
    while (!ready()) terminal_.readKey(terminal_.monotonicMillis() + retryInterval);
    screen_ = before;
    dropTypedKeys();
    present();
}

std::string Console::dateText() {
    const std::tm now = terminal_.localTime();
    // Holds three ints of any value: 3 times 11 characters, two separators and the terminator make
    // 36. tm_mon counts from 0 and tm_year from 1900, so 0 and 131 print as 01 and 2031.
    char text[48];
    std::snprintf(text, sizeof text, "%02d-%02d-%04d", now.tm_mon + 1, now.tm_mday, now.tm_year + 1900);
    return text;
}

std::string Console::timeText() {
    const std::tm now = terminal_.localTime();
    char text[48];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", now.tm_hour, now.tm_min, now.tm_sec);
    return text;
}

void Console::presentIfDue() {
    if (presentsHeld_) return;
    const Millis now = terminal_.monotonicMillis();
    if (now - lastPresent_ < presentInterval) return;
    drawPending();
    terminal_.present(screen_);
    lastPresent_ = now;
}

void Console::present() {
    drawPending();
    terminal_.present(screen_);
    lastPresent_ = terminal_.monotonicMillis();
}

void Console::redrawWhole() {
    terminal_.forgetShownScreen();
    present();
}

void Console::deferDrawing(PendingDrawing& drawing) {
    // There is a single slot, so another owner's drawing is drawn before it is replaced. The same
    // owner deferring again just stays in the slot and is called once for all it holds.
    if (pending_ != &drawing) drawPending();
    pending_ = &drawing;
}

void Console::dropDrawing(const PendingDrawing& drawing) {
    if (pending_ == &drawing) pending_ = nullptr;
}

void Console::drawPending() {
    if (!pending_) return;
    PendingDrawing* drawing = pending_;
    // Emptied before the call, because the drawing uses this console's own operations, which come
    // back here and would otherwise recurse without end.
    pending_ = nullptr;
    drawWithoutPresents([&] { drawing->drawPending(*this); });
}

void Console::drawWithoutPresents(const std::function<void()>& drawing) {
    // Nested calls leave the outer one's hold in place.
    const bool held = presentsHeld_;
    presentsHeld_ = true;
    try {
        drawing();
    } catch (...) {
        // Without this, a drawing that throws would leave the hold on, and presentIfDue would
        // return early from then on.
        presentsHeld_ = held;
        throw;
    }
    presentsHeld_ = held;
}

}  // namespace kelpin
