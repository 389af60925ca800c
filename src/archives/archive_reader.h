// Compressed files (gzip, xz, bzip2, zstd) and archives (zip, 7z, LZH, tar, rar) as
// drives: the one regular file that a compressed file or an archive holds, or the member
// that the user names, read through libarchive over a byte source and copied out into a
// temporary file of the host's. Nested levels (a zip holding a .tar.gz) are read as one
// chain of streams, so that only the image itself is ever copied.
//
// How a host plugs in: it implements ArchiveHost (below), and whoever opens images (the
// drive table) calls UnpackArchive with the image's byte source.
// - ArchiveFunctions: libarchive's entry points, filled in ArchiveLibrary. Linux loads
//   libarchive with dlopen when a packed file first needs reading; a host that links
//   libarchive statically (Windows) fills the table with the functions' own addresses
//   (ZONPEL_ARCHIVE_FUNCTIONS names every one).
// - NewImageCopy: a temporary file that no one else can see, written at offsets, read back
//   as a byte source (ImageCopy).
// - NamesInUtf8: around the reading, libarchive's multibyte names must be UTF-8 where it
//   converts them to the current locale's character set (Linux: the thread's LC_CTYPE).
#pragma once

#include <archive.h>
#include <archive_entry.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "images/byte_source.h"

namespace zonpel {

// The libarchive functions zonpel calls.
#define ZONPEL_ARCHIVE_FUNCTIONS(X)   \
  X(archive_entry_filetype)           \
  X(archive_entry_hardlink)           \
  X(archive_entry_is_encrypted)       \
  X(archive_entry_pathname)           \
  X(archive_entry_pathname_w)         \
  X(archive_entry_size)               \
  X(archive_entry_size_is_set)        \
  X(archive_error_string)             \
  X(archive_filter_bytes)             \
  X(archive_format)                   \
  X(archive_read_append_filter)       \
  X(archive_read_data_block)          \
  X(archive_read_free)                \
  X(archive_read_new)                 \
  X(archive_read_next_header)         \
  X(archive_read_open1)               \
  X(archive_read_set_callback_data)   \
  X(archive_read_set_format_option)   \
  X(archive_read_set_read_callback)   \
  X(archive_read_set_seek_callback)   \
  X(archive_read_set_skip_callback)   \
  X(archive_read_support_format_7zip) \
  X(archive_read_support_format_lha)  \
  X(archive_read_support_format_rar)  \
  X(archive_read_support_format_rar5) \
  X(archive_read_support_format_raw)  \
  X(archive_read_support_format_tar)  \
  X(archive_read_support_format_zip)  \
  X(archive_set_error)

struct ArchiveLibrary {
#define ZONPEL_ARCHIVE_POINTER(name) decltype(&::name) name = nullptr;
  ZONPEL_ARCHIVE_FUNCTIONS(ZONPEL_ARCHIVE_POINTER)
#undef ZONPEL_ARCHIVE_POINTER
};

// The file that the image is copied into, made by the host.
class ImageCopy {
 public:
  virtual ~ImageCopy() = default;
  // Places size bytes at offset; bytes never placed read as zeros. False, with Reason(),
  // when a write fails.
  virtual bool Write(uint64_t offset, const uint8_t* data, size_t size) = 0;
  // Sets the size of the copy and gives the copy as the source the image is read from
  // (nothing is written after). nullptr, with Reason(), when that fails.
  virtual std::unique_ptr<ByteSource> Finish(uint64_t size) = 0;
  virtual std::string Reason() const = 0;
};

class ArchiveHost {
 public:
  virtual ~ArchiveHost() = default;
  // libarchive's entry points, loaded when first asked for; nullptr with reason set when
  // they cannot be had.
  virtual const ArchiveLibrary* ArchiveFunctions(std::string& reason) = 0;
  // A new, empty temporary file for the image; nullptr with reason set when none can be
  // made.
  virtual std::unique_ptr<ImageCopy> NewImageCopy(std::string& reason) = 0;
  // true before UnpackArchive calls libarchive, false after: a host whose libarchive gives
  // names in the current locale's character set makes that UTF-8 meanwhile.
  virtual void NamesInUtf8(bool) {}
};

// The most that reading an archive unpacks, the image and every member read past, before
// it is taken for a damaged one: 64 GiB.
inline constexpr uint64_t kMaxUnpackedBytes = uint64_t{64} << 30;

struct ArchiveRequest {
  const char* Member = nullptr;  // the member to take, or nullptr: the only one
  const char* MemberVariable = "the member variable";  // as reasons name it
  uint64_t Limit = 0;                                  // the largest image copied, in bytes
  uint64_t UnpackLimit = kMaxUnpackedBytes;            // the most unpacked to reach it
};

enum class Unpacked : uint8_t {
  NotPacked,  // the file is neither compressed nor an archive: it is the image itself
  Copied,     // the image was copied out
  Refused,    // no image: see the reason
};

struct ArchiveResult {
  Unpacked What = Unpacked::NotPacked;
  std::unique_ptr<ByteSource> Image;  // Copied: the copy of the image, from NewImageCopy
  std::string Reason;
  std::vector<std::string> Members;  // Refused for several members: their names, in UTF-8
  // Copied: each level that the image was read through, outermost first ("the gzip
  // stream", "member DISK.D88 of the zip archive"), names in UTF-8.
  std::vector<std::string> Layers;
};

// Judges source by its first bytes and, when they say so, unpacks it level by level down
// to the image, which is copied into a file of host's.
ArchiveResult UnpackArchive(ByteSource& source, const ArchiveRequest& request, ArchiveHost& host);

}  // namespace zonpel
