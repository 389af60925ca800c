// A file descriptor as a byte sink.
#include "host/console_sink.h"

#include <errno.h>
#include <unistd.h>

namespace zonpel {

void FdSink::Put(const uint8_t* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd_, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    size -= static_cast<size_t>(n);
  }
}

}  // namespace zonpel
