// A file descriptor as a byte sink that reports its first failure.
#include "host_posix/console_sink.h"

#include <errno.h>
#include <unistd.h>

#include <cstring>

namespace zonpel {

void FdSink::Fail(int error) { ReportingSink::Fail(error, error == EPIPE, std::strerror(error)); }

void FdSink::Put(const uint8_t* data, size_t size) {
  while (size > 0 && Error() == 0) {
    ssize_t n = ::write(fd_, data, size);
    if (n < 0 && errno == EINTR) continue;
    // A write that takes nothing and reports nothing would loop for ever: a full device.
    if (n <= 0) {
      Fail(n < 0 ? errno : ENOSPC);
      return;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
}

bool FdSink::Close() {
  int fd = fd_;
  fd_ = -1;
  if (fd < 0) return Error() == 0;
  if (::close(fd) != 0 && Error() == 0 && errno != EINTR) Fail(errno);
  return Error() == 0;
}

void ErrorSink::Put(const uint8_t* data, size_t size) {
  ssize_t ignored = ::write(fd_, data, size);
  (void)ignored;
}

}  // namespace zonpel
