// Nameless temporary files and the copying of streams and members into them.
#include "host_linux/temp_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "text/failures.h"
#include "text/size_text.h"

namespace zonpel {

namespace {

// Holes are left in whole pieces of this size, counted from the start of the file.
inline constexpr size_t kPiece = 4096;
inline constexpr size_t kStreamBuffer = 64 * 1024;

bool AllZero(const uint8_t* data, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    if (data[i] != 0) return false;
  }
  return true;
}

}  // namespace

int MakeNamelessFile(const std::string& directory, bool tmpfile, std::string& reason) {
  if (tmpfile) {
    int fd = open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
    // Only a file system without O_TMPFILE falls back to a name; every other failure
    // (no such directory, permission, no space) would fail there as well.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
      reason = CopyFailure(CopyFault::CannotMake, directory, std::strerror(errno));
      return -1;
    }
  }
  std::string name = directory + "/zonpel-XXXXXX";
  int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) {
    reason = CopyFailure(CopyFault::CannotMake, directory, std::strerror(errno));
    return -1;
  }
  unlink(name.c_str());
  return fd;
}

bool SparseCopy::WriteRun(uint64_t offset, const uint8_t* data, size_t size) {
  while (size > 0) {
    ssize_t n = pwrite(fd_, data, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      reason_ = CopyFailure(CopyFault::CannotWrite, "", std::strerror(n < 0 ? errno : ENOSPC));
      return false;
    }
    data += n;
    offset += static_cast<uint64_t>(n);
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool SparseCopy::Write(uint64_t offset, const uint8_t* data, size_t size) {
  if (offset > limit_ || size > limit_ - offset) {
    overLimit_ = true;
    reason_ = CopyFailure(CopyFault::TooLarge, "", "", limit_);
    return false;
  }
  // Runs of pieces that hold a nonzero byte are written; pieces of zeros stay holes.
  size_t at = 0;
  size_t runStart = 0;
  bool inRun = false;
  while (at < size) {
    uint64_t here = offset + at;
    size_t piece = static_cast<size_t>(kPiece - here % kPiece);
    if (piece > size - at) piece = size - at;
    bool zero = AllZero(data + at, piece);
    if (!zero && !inRun) {
      runStart = at;
      inRun = true;
    }
    if (zero && inRun) {
      if (!WriteRun(offset + runStart, data + runStart, at - runStart)) return false;
      inRun = false;
    }
    at += piece;
  }
  if (inRun && !WriteRun(offset + runStart, data + runStart, size - runStart)) return false;
  if (offset + size > end_) end_ = offset + size;
  return true;
}

bool SparseCopy::Finish(uint64_t size) {
  if (size > limit_) {
    overLimit_ = true;
    reason_ = CopyFailure(CopyFault::TooLarge, "", "", limit_);
    return false;
  }
  if (ftruncate(fd_, static_cast<off_t>(size)) != 0) {
    reason_ = CopyFailure(CopyFault::CannotWrite, "", std::strerror(errno));
    return false;
  }
  return true;
}

bool CopyStream(int stream, SparseCopy& copy, std::string& reason) {
  std::array<uint8_t, kStreamBuffer> buffer;
  uint64_t offset = 0;
  for (;;) {
    // The buffer is filled whole before it is written, so that its pieces lie on the
    // file's own piece boundaries and zeros become holes.
    size_t fill = 0;
    bool end = false;
    while (fill < buffer.size()) {
      ssize_t n = read(stream, buffer.data() + fill, buffer.size() - fill);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        reason = CopyFailure(CopyFault::CannotReadStream, "", std::strerror(errno));
        return false;
      }
      if (n == 0) {
        end = true;
        break;
      }
      fill += static_cast<size_t>(n);
    }
    if (!copy.Write(offset, buffer.data(), fill)) {
      reason = copy.Reason();
      return false;
    }
    offset += fill;
    if (end) break;
  }
  if (!copy.Finish(offset)) {
    reason = copy.Reason();
    return false;
  }
  return true;
}

}  // namespace zonpel
