// Copies of a drive's bytes in temporary files that have no name: what a pipe delivers, or
// the member of an archive. Nothing is ever written next to an image, and a copy is gone
// when its descriptor is closed, however zonpel ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zonpel {

// The largest stream or archive member that zonpel copies: 8 GiB.
inline constexpr uint64_t kMaxCopyBytes = uint64_t{8} << 30;

// A file in directory with no name, open for reading and writing: made with O_TMPFILE, or
// where the file system lacks it (or tmpfile is false), made under a unique name that is
// removed at once. Returns its descriptor, or -1 with reason set.
int MakeNamelessFile(const std::string& directory, bool tmpfile, std::string& reason);

// Writes bytes into a fresh nameless file, leaving blocks of zeros as holes, and refuses
// to let the copy grow past a limit.
class SparseCopy {
 public:
  SparseCopy(int fd, uint64_t limit) : fd_(fd), limit_(limit) {}

  // Places size bytes at offset; bytes never placed read as zeros. False, with Reason(),
  // when the copy would grow past the limit or a write fails.
  bool Write(uint64_t offset, const uint8_t* data, size_t size);

  // Sets the size of the copy to size bytes. False, with Reason(), when that fails.
  bool Finish(uint64_t size);

  // The furthest byte placed so far, plus one.
  uint64_t End() const { return end_; }
  const std::string& Reason() const { return reason_; }
  bool OverLimit() const { return overLimit_; }

 private:
  bool WriteRun(uint64_t offset, const uint8_t* data, size_t size);

  int fd_;
  uint64_t limit_;
  uint64_t end_ = 0;
  bool overLimit_ = false;
  std::string reason_;
};

// Copies everything that stream delivers (a pipe or FIFO) into copy, from offset 0 to the
// end of the stream. False, with reason set, when a read fails or the copy refuses.
bool CopyStream(int stream, SparseCopy& copy, std::string& reason);

}  // namespace zonpel
