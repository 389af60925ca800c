// A read-ahead over a byte source: the sectors of a dump are read one at a time, and each
// read of the host costs a system call, so one read of a whole window serves the reads that
// follow it. What a read returns stays exactly what the source itself would return.
#pragma once

#include <cstddef>
#include <cstdint>

#include "images/byte_source.h"

namespace zonpel {

class ReadAheadByteSource : public ByteSource {
 public:
  static constexpr size_t kWindowSize = 64 * 1024;

  // Reads through source, which must outlive this one.
  explicit ReadAheadByteSource(ByteSource& source) : source_(source) {}
  ReadAheadByteSource(const ReadAheadByteSource&) = delete;
  ReadAheadByteSource& operator=(const ReadAheadByteSource&) = delete;

  // Served from the window when it holds all of [offset, offset + size); otherwise the window
  // is read anew from offset on. A read that the new window does not hold whole either (the
  // source failed or ended inside it, or size is larger than a window) goes to the source as
  // it was asked, so that its count, error and bytes are the source's own.
  ByteRead ReadAt(uint64_t offset, uint8_t* buffer, size_t size) override;
  uint64_t Size() const override { return source_.Size(); }

 private:
  bool Holds(uint64_t offset, size_t size) const {
    return offset >= start_ && offset - start_ <= held_ && size <= held_ - (offset - start_);
  }

  ByteSource& source_;
  uint64_t start_ = 0;  // the offset of window_[0]
  size_t held_ = 0;     // the bytes of the window that the source delivered
  uint8_t window_[kWindowSize];
};

}  // namespace zonpel
