/*
 * An in-memory ByteStream for testing the IStream adapter. read, write and seek share one position
 * over a byte vector, and writes past the end grow it. bytes() and position() let a test check
 * what the adapter left behind. pattern builds test data in which no byte repeats within any
 * 251-byte stretch, so a misplaced copy shows.
 */
#pragma once
// Streams of ours for the IStream adapter's tests.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "vetch/sys/win32/com/Core.h"

namespace vetchtest {

using vetch::sys::win32::com::ByteStream;
using vetch::sys::win32::com::SeekOrigin;

/// Bytes in memory with a position; writing past the end extends them.
class MemoryStream : public ByteStream {
 public:
  explicit MemoryStream(std::vector<std::byte> bytes = {}) : bytes_(std::move(bytes)) {}

  std::size_t read(std::span<std::byte> into) override {
    // Bytes left from the position, or 0 when a seek put it past the end; e.g. with 10 bytes at
    // position 7 at most 3 are read.
    const std::size_t count = std::min<std::size_t>(into.size(), bytes_.size() - std::min(position_, bytes_.size()));
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(position_), count, into.begin());
    position_ += count;
    return count;
  }
  std::size_t write(std::span<const std::byte> from) override {
    // Resizing fills any gap between the old end and the position with zero bytes before the copy
    // lands.
    if (bytes_.size() < position_ + from.size()) bytes_.resize(position_ + from.size());
    std::copy(from.begin(), from.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(position_));
    position_ += from.size();
    return from.size();
  }
  std::uint64_t seek(std::int64_t offset, SeekOrigin origin) override {
    const std::int64_t base = origin == SeekOrigin::start     ? 0
                              : origin == SeekOrigin::current ? static_cast<std::int64_t>(position_)
                                                              : static_cast<std::int64_t>(bytes_.size());
    // A target before 0 becomes 0; one past the end is kept, e.g. seek(5, end) on 10 bytes gives
    // 15.
    position_ = static_cast<std::size_t>(std::max<std::int64_t>(0, base + offset));
    return position_;
  }
  std::uint64_t size() override { return bytes_.size(); }

  const std::vector<std::byte>& bytes() const { return bytes_; }
  std::size_t position() const { return position_; }

 private:
  std::vector<std::byte> bytes_;
  std::size_t position_ = 0;
};

/// n bytes of a pattern that does not repeat within 251 bytes.
inline std::vector<std::byte> pattern(std::size_t n) {
  std::vector<std::byte> bytes(n);
  // 7 is invertible mod 251, so i and i + 251 give the same byte and no two closer ones do; bytes
  // 0 and 1 are 3 and 10.
  for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::byte>((i * 7 + 3) % 251);
  return bytes;
}

}  // namespace vetchtest
