// Loaded into zonpel with LD_PRELOAD, the file system seen as a FAT one (vfat, exFAT) is
// where no file has two names: open with O_TMPFILE is not supported, and link and linkat
// fail with EPERM. Everything else goes to the kernel as it is.
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

int OpenAt(int dir, const char* path, int flags, va_list more) {
  mode_t mode = (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE
                    ? static_cast<mode_t>(va_arg(more, int))
                    : 0;
  if ((flags & O_TMPFILE) == O_TMPFILE) {
    errno = EOPNOTSUPP;
    return -1;
  }
  return static_cast<int>(syscall(SYS_openat, dir, path, flags, mode));
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
  va_list more;
  va_start(more, flags);
  int fd = OpenAt(AT_FDCWD, path, flags, more);
  va_end(more);
  return fd;
}

int open64(const char* path, int flags, ...) {
  va_list more;
  va_start(more, flags);
  int fd = OpenAt(AT_FDCWD, path, flags, more);
  va_end(more);
  return fd;
}

int link(const char*, const char*) {
  errno = EPERM;
  return -1;
}

int linkat(int, const char*, int, const char*, int) {
  errno = EPERM;
  return -1;
}

}  // extern "C"
