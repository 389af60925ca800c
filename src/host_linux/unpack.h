// The Linux side of reading compressed files and archives (archives/archive_reader.h):
// libarchive loaded with dlopen the first time a packed file needs reading, the image
// copied into a nameless temporary file, and libarchive's names made UTF-8 for the reading.
#pragma once

#include <memory>
#include <string>

#include "archives/archive_reader.h"

namespace zonpel {

// The libarchive that compressed files and archives are read through, loaded (dlopen) the
// first time one needs reading; plain images never load it.
inline constexpr const char* kArchiveLibrary = "libarchive.so.13";

class LinuxArchiveHost : public ArchiveHost {
 public:
  // Copies go into nameless files in tempDirectory; library is loaded when first asked for.
  explicit LinuxArchiveHost(std::string tempDirectory, std::string library = kArchiveLibrary);
  ~LinuxArchiveHost() override;
  LinuxArchiveHost(const LinuxArchiveHost&) = delete;
  LinuxArchiveHost& operator=(const LinuxArchiveHost&) = delete;

  // The library's functions, loaded once and kept for the rest of the run; nullptr with
  // the reason (naming the package to install) when it cannot be loaded or lacks one.
  const ArchiveLibrary* ArchiveFunctions(std::string& reason) override;
  // A nameless file in the temporary directory, written with holes where the image holds
  // zeros.
  std::unique_ptr<ImageCopy> NewImageCopy(std::string& reason) override;
  // This thread's LC_CTYPE is C.UTF-8 while on, so that libarchive gives names as UTF-8;
  // the process's own locale stays as it is.
  void NamesInUtf8(bool on) override;

 private:
  std::string tempDirectory_;
  std::string library_;
  void* utf8_ = nullptr;    // the C.UTF-8 locale, made when first needed
  void* before_ = nullptr;  // the thread's locale before NamesInUtf8(true)
};

}  // namespace zonpel
