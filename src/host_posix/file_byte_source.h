// The bytes of an open file or block device as a byte source for the image formats.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

#include "images/byte_source.h"

namespace zonpel {

class FileByteSource : public ByteSource {
 public:
  // pread, or what tests put in its place.
  using ReadFunction = ssize_t (*)(int fd, void* buffer, size_t size, off_t offset);

  // Takes over fd (closed with the source) and the size the host found for it: the file's
  // length, or the device's bytes.
  FileByteSource(int fd, uint64_t size, ReadFunction read = ::pread)
      : fd_(fd), size_(size), read_(read) {}
  ~FileByteSource() override;
  FileByteSource(const FileByteSource&) = delete;
  FileByteSource& operator=(const FileByteSource&) = delete;

  // pread from offset on, again after an interrupted or short read, until size bytes, the
  // end of the file, or an error (its errno in Error, what arrived before it in Got).
  ByteRead ReadAt(uint64_t offset, uint8_t* buffer, size_t size) override;
  uint64_t Size() const override { return size_; }

 private:
  int fd_;
  uint64_t size_;
  ReadFunction read_;
};

}  // namespace zonpel
