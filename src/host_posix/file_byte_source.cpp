// Reading an image file or block device at an offset.
#include "host_posix/file_byte_source.h"

#include <unistd.h>

#include <cerrno>

namespace zonpel {

FileByteSource::~FileByteSource() {
  if (fd_ >= 0) close(fd_);
}

ByteRead FileByteSource::ReadAt(uint64_t offset, uint8_t* buffer, size_t size) {
  ByteRead read;
  while (read.Got < size) {
    ssize_t n =
        read_(fd_, buffer + read.Got, size - read.Got, static_cast<off_t>(offset + read.Got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      read.Error = errno;  // what arrived before the error stays delivered
      break;
    }
    if (n == 0) break;  // the end of the file
    read.Got += static_cast<size_t>(n);
  }
  return read;
}

}  // namespace zonpel
