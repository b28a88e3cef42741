#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <stdexcept>

namespace kelpin {

class ScreenModel;

// A key as the console understands it. Typed characters arrive already as
// bytes of the code page in use; everything the console has no use for is Other.
struct Key {
    // EraseLine and EraseWord edit an answer as the terminal's own line
    // editing does with Ctrl-U and Ctrl-W.
    enum class Kind { Character, Enter, Backspace, EraseLine, EraseWord, Escape, Other };
    Kind kind = Kind::Other;
    unsigned char byte = 0;

    static Key character(unsigned char byte) { return {Kind::Character, byte}; }
    static Key enter() { return {Kind::Enter, 0}; }
    static Key backspace() { return {Kind::Backspace, 0}; }
    static Key eraseLine() { return {Kind::EraseLine, 0}; }
    static Key eraseWord() { return {Kind::EraseWord, 0}; }
    static Key escape() { return {Kind::Escape, 0}; }
    static Key other() { return {Kind::Other, 0}; }
    bool operator==(const Key&) const = default;
};

// Milliseconds on the terminal's monotonic clock.
using Millis = std::int64_t;

// Thrown out of a wait or a present when the user interrupts the program
// (Ctrl-C, Ctrl-\, or SIGINT, SIGQUIT, SIGTERM, SIGHUP) or the terminal hangs
// up (as SIGHUP). It ends the run; it is not a failure that a screen handles.
struct Interrupted {
    int signal;
};

// What a console needs from the device that shows it: show the model, read a
// key with a deadline, sound the bell, and tell the time.
class Terminal {
public:
    virtual ~Terminal() = default;

    // Shows the model as it stands now.
    virtual void present(const ScreenModel& screen) = 0;
    // Waits for a key until the deadline (on the monotonic clock), or for
    // ever without one; nothing when the deadline passes first.
    virtual std::optional<Key> readKey(std::optional<Millis> deadline) = 0;
    virtual void beep() = 0;
    // The device's screen may hold what another program wrote: the next
    // present draws every cell afresh.
    virtual void forgetShownScreen() = 0;
    // Forgets every key typed so far and not yet read.
    virtual void dropTypedKeys() = 0;
    virtual Millis monotonicMillis() = 0;
    // The local wall-clock time, broken down.
    virtual std::tm localTime() = 0;
};

}  // namespace kelpin
