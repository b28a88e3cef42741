#include "files/held_line.h"

#include <algorithm>
#include <new>

#include <xxhash.h>
#if defined(__x86_64__)
// The library's digest at the widest vectors the processor has: the plain
// one keeps to SSE2, and a long line passed over is digested whole.
#include <xxh_x86dispatch.h>
#endif

namespace kelpin {

namespace {

constexpr std::size_t headLength = screenColumns;
constexpr std::size_t tailCapacity = HeldLineBuilder::longestWhole - headLength;

// Of a long line only the first row and the last screenful and a row can
// stay in view, whatever column it starts in: the rows between scroll away
// whole. The tail kept has the line's length, less the head, modulo a row, so
// every row after the head ends where the whole line's rows would end.
std::size_t standInTailLength(std::int64_t length) {
    const auto afterHead = static_cast<std::size_t>(length) - headLength;
    return tailCapacity - (screenColumns - 1) + afterHead % screenColumns;
}

}  // namespace

void LineDigest::Free::operator()(XXH3_state_s* state) const { XXH3_freeState(state); }

LineDigest::LineDigest() : state_(XXH3_createState()) {
    if (!state_) throw std::bad_alloc();
    XXH3_64bits_reset(state_.get());
}

void LineDigest::add(std::string_view piece) { XXH3_64bits_update(state_.get(), piece.data(), piece.size()); }

std::uint64_t LineDigest::value() const { return XXH3_64bits_digest(state_.get()); }

void HeldLineBuilder::start(std::int64_t offset) {
    head_.clear();
    tail_.clear();
    start_ = offset;
    length_ = 0;
    digest_.reset();
}

void HeldLineBuilder::add(std::string_view piece) {
    // A short line costs no digest. Until a line is too long to be held
    // whole, head and tail hold all of it.
    if (!digest_ && length_ + static_cast<std::int64_t>(piece.size()) > static_cast<std::int64_t>(longestWhole)) {
        digest_.emplace();
        digest_->add(head_);
        digest_->add(tail_);
    }
    if (digest_) digest_->add(piece);
    length_ += static_cast<std::int64_t>(piece.size());
    const std::size_t toHead = std::min(piece.size(), headLength - head_.size());
    head_.append(piece.substr(0, toHead));
    piece.remove_prefix(toHead);
    if (piece.size() >= tailCapacity) {
        tail_.assign(piece.substr(piece.size() - tailCapacity));
        return;
    }
    // Trimmed in bulk, so that many small pieces cost no more than one.
    if (tail_.size() + piece.size() > 2 * tailCapacity) tail_.erase(0, tail_.size() - (tailCapacity - piece.size()));
    tail_.append(piece);
}

HeldLine HeldLineBuilder::finish() const {
    HeldLine line{head_, start_, length_, digest_ ? digest_->value() : 0};
    if (length_ <= static_cast<std::int64_t>(longestWhole)) {
        line.text += tail_;
    } else {
        line.text += std::string_view(tail_).substr(tail_.size() - standInTailLength(length_));
    }
    return line;
}

HeldLine heldLineOf(std::string_view line, std::int64_t start) {
    HeldLineBuilder builder;
    builder.start(start);
    builder.add(line);
    return builder.finish();
}

std::string shownText(std::string_view line) {
    if (line.size() <= HeldLineBuilder::longestWhole) return std::string(line);
    std::string text(line.substr(0, headLength));
    text += line.substr(line.size() - standInTailLength(static_cast<std::int64_t>(line.size())));
    return text;
}

}  // namespace kelpin
