// Compressed files (gzip, xz, bzip2, zstd) and archives (zip, 7z, LZH, tar, rar) as
// drives on Linux: archives/archive_reader.h reads them, with libarchive loaded here
// (dlopen) and the image copied out into a nameless temporary file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "archives/archive_reader.h"

namespace zonpel {

// The libarchive that compressed files and archives are read through, loaded (dlopen) the
// first time one needs reading; plain images never load it.
inline constexpr const char* kArchiveLibrary = "libarchive.so.13";

struct UnpackRequest {
  const char* Member = nullptr;  // the member to take, or nullptr: the only one
  const char* MemberVariable = "the member variable";  // as reasons name it
  uint64_t Limit = 0;                                  // the largest image copied, in bytes
  uint64_t UnpackLimit = kMaxUnpackedBytes;            // the most unpacked to reach it
  std::string TempDirectory;                           // where the copy is made
  const char* Library = kArchiveLibrary;               // libarchive, loaded when first needed
};

struct UnpackResult {
  Unpacked What = Unpacked::NotPacked;
  int Fd = -1;  // Copied: the nameless copy, owned by the caller
  std::string Reason;
  std::vector<std::string> Members;  // Refused for several members: their names
};

// Judges the regular file fd by its first bytes and, when they say so, unpacks it, level
// by level, down to the image. fd stays open and the caller's.
UnpackResult Unpack(int fd, const UnpackRequest& request);

// The same over an archive held in memory, for tests and the fuzz target.
UnpackResult UnpackMemory(const uint8_t* data, size_t size, const UnpackRequest& request);

}  // namespace zonpel
