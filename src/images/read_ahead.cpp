// Read-ahead over a byte source.
#include "images/read_ahead.h"

#include <cstring>

namespace zonpel {

ByteRead ReadAheadByteSource::ReadAt(uint64_t offset, uint8_t* buffer, size_t size) {
  if (!Holds(offset, size) && size <= kWindowSize) {
    uint64_t total = source_.Size();
    size_t want = kWindowSize;
    if (offset >= total) {
      want = 0;
    } else if (total - offset < want) {
      want = static_cast<size_t>(total - offset);
    }
    start_ = offset;
    held_ = 0;
    // Bytes that arrived before a failure are good; the failure itself is left to the read
    // that meets it, below.
    if (want >= size) held_ = source_.ReadAt(offset, window_, want).Got;
  }
  if (!Holds(offset, size)) return source_.ReadAt(offset, buffer, size);
  std::memcpy(buffer, window_ + (offset - start_), size);
  return {size, 0};
}

}  // namespace zonpel
