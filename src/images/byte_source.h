// Where a disk image's bytes come from: a file or device of the host, memory in tests and
// fuzzers, a handle on Windows. The image formats read through this and nothing else.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zonpel {

// What one read at an offset did.
struct ByteRead {
  size_t Got = 0;  // bytes placed at the start of the buffer
  int Error = 0;   // 0, or the host's error number when the read failed before size bytes
};

class ByteSource {
 public:
  virtual ~ByteSource() = default;

  // Reads up to size bytes at offset into buffer, retrying short reads. Returns fewer than
  // size bytes only at the end of the source (Error 0) or on a read error (Error set).
  // Never writes at or past buffer + size.
  virtual ByteRead ReadAt(uint64_t offset, uint8_t* buffer, size_t size) = 0;

  // The size of the source in bytes.
  virtual uint64_t Size() const = 0;
};

// A source over bytes in memory that the caller keeps alive (tests, fuzzers).
class MemoryByteSource : public ByteSource {
 public:
  MemoryByteSource(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  ByteRead ReadAt(uint64_t offset, uint8_t* buffer, size_t size) override {
    if (offset >= size_) return {};
    size_t there = static_cast<size_t>(size_ - offset);
    size_t got = size < there ? size : there;
    for (size_t i = 0; i < got; ++i) buffer[i] = data_[offset + i];
    return {got, 0};
  }
  uint64_t Size() const override { return size_; }

 private:
  const uint8_t* data_;
  size_t size_;
};

}  // namespace zonpel
