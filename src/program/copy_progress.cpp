/*
 * Draws the copy's progress on one line of standard error. bytesCopied and fileDone add to the
 * counts and then ask drawWhenDue, which goes by the clock; there is no timer, so the line changes
 * only when one of them is called. The width is taken once, at construction, and 0 turns drawing
 * off.
 */
#include "program/copy_progress.h"

#include <algorithm>
#include <cstdio>

#include <sys/ioctl.h>
#include <unistd.h>

#include "files/posix_io.h"

namespace kelpin {

namespace {

constexpr auto quietFor = std::chrono::seconds(1);
constexpr auto redrawEvery = std::chrono::milliseconds(100);
constexpr std::size_t barCells = 30;
constexpr std::size_t widestLine = 78;

// The bar's width: short of the terminal's last column, so it never wraps
// (a carriage return goes back over one row only); 0 for no bar.
std::size_t lineWidth() {
    winsize size{};
    if (::isatty(STDERR_FILENO) != 1) return 0;
    // A terminal that does not tell its size gets the widest line.
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return widestLine;
    const std::size_t width = std::min<std::size_t>(widestLine, size.ws_col - 1u);
    return width >= 60 ? width : 0;
}

void sendToStandardError(const std::string& text) {
    // A bar that does not arrive is no reason to stop copying.
    static_cast<void>(writeAll(STDERR_FILENO, text));
}

}  // namespace

CopyProgressBar::CopyProgressBar(std::size_t files) : width_(lineWidth()), files_(files), start_(Clock::now()) {}

CopyProgressBar::~CopyProgressBar() { wipe(); }

void CopyProgressBar::bytesCopied(std::int64_t count) {
    bytes_ += count;
    drawWhenDue();
}

void CopyProgressBar::fileDone() {
    ++done_;
    drawWhenDue();
}

void CopyProgressBar::wipe() {
    if (!shown_) return;
    sendToStandardError("\r" + std::string(width_, ' ') + "\r");
    shown_ = false;
}

void CopyProgressBar::drawWhenDue() {
    if (width_ == 0) return;
    const Clock::time_point now = Clock::now();
    if (now - start_ < quietFor || (shown_ && now - drawn_ < redrawEvery)) return;
    sendToStandardError("\r" + bar());
    drawn_ = now;
    shown_ = true;
}

std::string CopyProgressBar::bar() const {
    // Whole cells only, rounded down: 5 of 12 files fill 5 * 30 / 12 = 12 cells.
    const std::size_t filled = files_ == 0 ? barCells : std::min(barCells, done_ * barCells / files_);
    char figures[64];
    std::snprintf(figures, sizeof figures, "] %zu/%zu files, %.1f MiB", done_, files_,
                  static_cast<double>(bytes_) / (1024.0 * 1024.0));
    std::string line = "kelpin: copying [" + std::string(filled, '#') + std::string(barCells - filled, '.') + figures;
    // Always the full width, so each drawing covers the last and wipe() clears it all.
    line.resize(width_, ' ');
    return line;
}

}  // namespace kelpin
