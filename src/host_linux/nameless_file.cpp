// A nameless file's name, by linkat.
#include "host_linux/nameless_file.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

namespace zonpel {

// Finds the directory in which a file can be opened without a name, and later links that open
// descriptor to its path.
std::string DirectoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

int LinkNameless(int fd, const std::string& path) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  // Without AT_SYMLINK_FOLLOW, linkat would try to link the /proc entry itself, not the open file.
  int linked = linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW);
  if (linked != 0 && errno == ENOENT) {
    linked = linkat(fd, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH);
  }
  return linked;
}

}  // namespace zonpel
