// The bytes of an open file, disk or volume as a byte source for the image formats.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "images/byte_source.h"

namespace zonpel {

// A file: reads at any offset, straight into the caller's buffer.
class FileHandleSource : public ByteSource {
 public:
  // Takes over handle (closed with the source) and the file's size.
  FileHandleSource(HANDLE handle, uint64_t size) : handle_(handle), size_(size) {}
  ~FileHandleSource() override;
  FileHandleSource(const FileHandleSource&) = delete;
  FileHandleSource& operator=(const FileHandleSource&) = delete;

  // ReadFile from offset on, again after a short read, until size bytes, the end of the
  // file, or an error (its Windows error code in Error, what arrived before it in Got).
  ByteRead ReadAt(uint64_t offset, uint8_t* buffer, size_t size) override;
  uint64_t Size() const override { return size_; }

 private:
  HANDLE handle_;
  uint64_t size_;
};

// A disk or volume, which Windows reads only in whole sectors at sector-aligned offsets
// into aligned memory: each read goes through a page-aligned buffer of whole sectors, and
// the bytes asked for are copied out of it.
class DeviceHandleSource : public ByteSource {
 public:
  // Takes over handle (closed with the source), the device's size and its sector size
  // (a power of two from 128 to 64 KiB).
  DeviceHandleSource(HANDLE handle, uint64_t size, uint32_t sectorSize);
  ~DeviceHandleSource() override;
  DeviceHandleSource(const DeviceHandleSource&) = delete;
  DeviceHandleSource& operator=(const DeviceHandleSource&) = delete;

  ByteRead ReadAt(uint64_t offset, uint8_t* buffer, size_t size) override;
  uint64_t Size() const override { return size_; }

  static constexpr size_t kBounceSize = 64 * 1024;

 private:
  HANDLE handle_;
  uint64_t size_;
  uint32_t sectorSize_;
  uint8_t* bounce_;  // kBounceSize bytes, page-aligned
};

}  // namespace zonpel
