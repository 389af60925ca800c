// Compressed files (gzip, xz, bzip2, zstd) and archives (zip, 7z, LZH, tar, rar) as
// drives: the one regular file that a compressed file or an archive holds, or the member
// that the user names, copied out into a nameless temporary file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zonpel {

// The libarchive that compressed files and archives are read through, loaded (dlopen) the
// first time one needs reading; plain images never load it.
inline constexpr const char* kArchiveLibrary = "libarchive.so.13";

struct UnpackRequest {
  const char* Member = nullptr;  // the member to take, or nullptr: the only one
  const char* MemberVariable = "the member variable";  // as reasons name it
  uint64_t Limit = 0;                                  // the largest member copied, in bytes
  std::string TempDirectory;                           // where the copy is made
  const char* Library = kArchiveLibrary;               // libarchive, loaded when first needed
};

enum class Unpacked : uint8_t {
  NotPacked,  // the file is neither compressed nor an archive: it is the image itself
  Copied,     // the image was copied out
  Refused,    // no image: see the reason
};

struct UnpackResult {
  Unpacked What = Unpacked::NotPacked;
  int Fd = -1;  // Copied: the nameless copy, owned by the caller
  std::string Reason;
  std::vector<std::string> Members;  // Refused for several members: their names
  bool Archive = false;              // the file holds named members (not a lone compressed stream)
};

// Judges the regular file fd (read from offset 0; its file offset moves) by its first
// bytes and, when they say so, unpacks it through libarchive.
UnpackResult Unpack(int fd, const UnpackRequest& request);

// Unpacks the bytes of an archive held in memory into a nameless file in request's
// directory, for the fuzz target: the same reader over a different source.
UnpackResult UnpackMemory(const uint8_t* data, size_t size, const UnpackRequest& request);

}  // namespace zonpel
