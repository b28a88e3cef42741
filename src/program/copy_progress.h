#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "discs/copy_target.h"

namespace kelpin {

// A progress bar on standard error while the copies take more than a second,
// where standard error is a terminal of 61 columns or more (never into a
// file or a pipe): the files
// done of those wanted and the bytes copied, on one line drawn over again at
// most ten times a second, and wiped when the copying ends.
class CopyProgressBar final : public CopyProgress {
public:
    explicit CopyProgressBar(std::size_t files);
    ~CopyProgressBar();
    CopyProgressBar(const CopyProgressBar&) = delete;
    CopyProgressBar& operator=(const CopyProgressBar&) = delete;

    void bytesCopied(std::int64_t count) override;
    void fileDone() override;
    // Wipes the bar, if it is shown.
    void wipe();

private:
    using Clock = std::chrono::steady_clock;
    void drawWhenDue();
    std::string bar() const;

    // 0 where no bar is drawn.
    const std::size_t width_;
    const std::size_t files_;
    std::size_t done_ = 0;
    std::int64_t bytes_ = 0;
    const Clock::time_point start_;
    Clock::time_point drawn_{};
    bool shown_ = false;
};

}  // namespace kelpin
