// libarchive loaded with dlopen, nameless copies, and UTF-8 names for the reading's time.
#include "host_linux/unpack.h"

#include <dlfcn.h>
#include <unistd.h>

#include <clocale>
#include <utility>

#include "host_linux/temp_copy.h"
#include "host_posix/file_byte_source.h"
#include "text/failures.h"

namespace zonpel {

namespace {

// The functions of the library file name, loaded once and kept for the rest of the run;
// nullptr with the reason when it cannot be loaded or lacks one of them.
const ArchiveLibrary* LoadedArchiveLibrary(const std::string& name, std::string& reason) {
  static std::string loadedName;
  static ArchiveLibrary loaded;
  if (!loadedName.empty() && loadedName == name) return &loaded;
  void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = dlerror();
    reason =
        CopyFailure(CopyFault::LibraryNotLoaded, name, why != nullptr ? why : "no reason given");
    return nullptr;
  }
  ArchiveLibrary library;
  const char* missing = nullptr;
#define ZONPEL_ARCHIVE_LOOKUP(function)                                                 \
  library.function = reinterpret_cast<decltype(&::function)>(dlsym(handle, #function)); \
  if (library.function == nullptr && missing == nullptr) missing = #function;
  ZONPEL_ARCHIVE_FUNCTIONS(ZONPEL_ARCHIVE_LOOKUP)
#undef ZONPEL_ARCHIVE_LOOKUP
  if (missing != nullptr) {
    dlclose(handle);
    reason = CopyFailure(CopyFault::LibraryTooOld, name, missing);
    return nullptr;
  }
  loaded = library;
  loadedName = name;
  return &loaded;
}

// A nameless temporary file, written with holes where the image holds zeros; the archive
// reader keeps to the copy limit itself.
class NamelessCopy : public ImageCopy {
 public:
  explicit NamelessCopy(int fd) : fd_(fd), copy_(fd, ~uint64_t{0}) {}
  ~NamelessCopy() override {
    if (fd_ >= 0) close(fd_);
  }
  NamelessCopy(const NamelessCopy&) = delete;
  NamelessCopy& operator=(const NamelessCopy&) = delete;

  bool Write(uint64_t offset, const uint8_t* data, size_t size) override {
    return copy_.Write(offset, data, size);
  }
  std::unique_ptr<ByteSource> Finish(uint64_t size) override {
    if (!copy_.Finish(size)) return nullptr;
    auto source = std::make_unique<FileByteSource>(fd_, size);
    fd_ = -1;
    return source;
  }
  std::string Reason() const override { return copy_.Reason(); }

 private:
  int fd_;
  SparseCopy copy_;
};

}  // namespace

LinuxArchiveHost::LinuxArchiveHost(std::string tempDirectory, std::string library)
    : tempDirectory_(std::move(tempDirectory)), library_(std::move(library)) {}

LinuxArchiveHost::~LinuxArchiveHost() {
  if (utf8_ != nullptr) freelocale(static_cast<locale_t>(utf8_));
}

const ArchiveLibrary* LinuxArchiveHost::ArchiveFunctions(std::string& reason) {
  return LoadedArchiveLibrary(library_, reason);
}

std::unique_ptr<ImageCopy> LinuxArchiveHost::NewImageCopy(std::string& reason) {
  int fd = MakeNamelessFile(tempDirectory_, true, reason);
  if (fd < 0) return nullptr;
  return std::make_unique<NamelessCopy>(fd);
}

void LinuxArchiveHost::NamesInUtf8(bool on) {
  if (on) {
    // C.UTF-8 is built into glibc from 2.35 on; before, a machine may have only another.
    for (const char* name : {"C.UTF-8", "en_US.UTF-8"}) {
      if (utf8_ == nullptr) utf8_ = newlocale(LC_CTYPE_MASK, name, static_cast<locale_t>(0));
    }
    if (utf8_ != nullptr) before_ = uselocale(static_cast<locale_t>(utf8_));
  } else if (before_ != nullptr) {
    uselocale(static_cast<locale_t>(before_));
    before_ = nullptr;
  }
}

}  // namespace zonpel
