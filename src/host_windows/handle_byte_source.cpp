// Positioned reads of files and devices through ReadFile with an offset.
#include "host_windows/handle_byte_source.h"

#include <cstring>

namespace zonpel {

namespace {

// One ReadFile of size bytes at offset; returns the bytes read, the error in error.
DWORD ReadOnce(HANDLE handle, uint64_t offset, uint8_t* buffer, DWORD size, int& error) {
  OVERLAPPED at = {};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD got = 0;
  error = 0;
  if (!ReadFile(handle, buffer, size, &got, &at)) {
    DWORD code = GetLastError();
    if (code != ERROR_HANDLE_EOF) error = static_cast<int>(code);
  }
  return got;
}

}  // namespace

FileHandleSource::~FileHandleSource() { CloseHandle(handle_); }

ByteRead FileHandleSource::ReadAt(uint64_t offset, uint8_t* buffer, size_t size) {
  ByteRead result;
  while (result.Got < size) {
    size_t left = size - result.Got;
    DWORD piece = left < (1u << 30) ? static_cast<DWORD>(left) : (1u << 30);
    DWORD got = ReadOnce(handle_, offset + result.Got, buffer + result.Got, piece, result.Error);
    result.Got += got;
    if (result.Error != 0 || got == 0) break;  // an error, or the end of the file
  }
  return result;
}

DeviceHandleSource::DeviceHandleSource(HANDLE handle, uint64_t size, uint32_t sectorSize)
    : handle_(handle), size_(size), sectorSize_(sectorSize) {
  bounce_ = static_cast<uint8_t*>(
      VirtualAlloc(nullptr, kBounceSize, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
}

DeviceHandleSource::~DeviceHandleSource() {
  if (bounce_ != nullptr) VirtualFree(bounce_, 0, MEM_RELEASE);
  CloseHandle(handle_);
}

ByteRead DeviceHandleSource::ReadAt(uint64_t offset, uint8_t* buffer, size_t size) {
  ByteRead result;
  if (bounce_ == nullptr) {
    result.Error = ERROR_NOT_ENOUGH_MEMORY;
    return result;
  }
  while (result.Got < size && offset + result.Got < size_) {
    uint64_t want = offset + result.Got;
    uint64_t start = want - want % sectorSize_;
    // Whole sectors from start on, as many as the buffer holds, never past the device's end.
    uint64_t span = kBounceSize - kBounceSize % sectorSize_;
    if (span > size_ - start) span = size_ - start;
    DWORD whole = static_cast<DWORD>(span - span % sectorSize_);
    if (whole == 0) break;  // the device ends inside a sector
    int error = 0;
    DWORD got = ReadOnce(handle_, start, bounce_, whole, error);
    size_t skip = static_cast<size_t>(want - start);
    size_t usable = got > skip ? got - skip : 0;
    size_t take = size - result.Got < usable ? size - result.Got : usable;
    std::memcpy(buffer + result.Got, bounce_ + skip, take);
    result.Got += take;
    if (error != 0) {
      result.Error = error;
      break;
    }
    if (got < whole) break;  // the end of the medium
  }
  return result;
}

}  // namespace zonpel
