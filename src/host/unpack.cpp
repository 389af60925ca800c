// The Linux side of reading packed images: libarchive loaded with dlopen the first time a
// packed file needs reading, the image copied into a nameless temporary file, Shift_JIS
// names converted with iconv, and libarchive's names made UTF-8 for the reading's time.
#include "host/unpack.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <memory>

#include "host/file_byte_source.h"
#include "host/temp_copy.h"

namespace zonpel {

namespace {

// The functions of the library file name, loaded once and kept for the rest of the run;
// nullptr with the reason when it cannot be loaded or lacks one of them.
const ArchiveLibrary* LoadedArchiveLibrary(const char* name, std::string& reason) {
  static std::string loadedName;
  static ArchiveLibrary loaded;
  if (!loadedName.empty() && loadedName == name) return &loaded;
  void* handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = dlerror();
    reason = std::string(name) + " cannot be loaded (" +
             (why != nullptr ? why : "no reason given") + "); install libarchive13";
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
    reason = std::string(name) + " has no " + missing + "; install libarchive13 3.3 or newer";
    return nullptr;
  }
  loaded = library;
  loadedName = name;
  return &loaded;
}

// A nameless temporary file, written with holes where the image holds zeros.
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
  bool Finish(uint64_t size) override { return copy_.Finish(size); }
  std::string Reason() const override { return copy_.Reason(); }

  // The descriptor, which the caller owns from now on.
  int Release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
  SparseCopy copy_;
};

class LinuxArchiveHost : public ArchiveHost {
 public:
  explicit LinuxArchiveHost(const UnpackRequest& request) : request_(request) {}
  ~LinuxArchiveHost() override {
    if (toUtf8_ != reinterpret_cast<iconv_t>(-1)) iconv_close(toUtf8_);
  }
  LinuxArchiveHost(const LinuxArchiveHost&) = delete;
  LinuxArchiveHost& operator=(const LinuxArchiveHost&) = delete;

  const ArchiveLibrary* Library(std::string& reason) override {
    return LoadedArchiveLibrary(request_.Library, reason);
  }

  std::unique_ptr<ImageCopy> NewCopy(std::string& reason) override {
    int fd = MakeNamelessFile(request_.TempDirectory, true, reason);
    if (fd < 0) return nullptr;
    return std::make_unique<NamelessCopy>(fd);
  }

  bool ShiftJisToUtf8(const std::string& text, std::string& utf8) override {
    if (toUtf8_ == reinterpret_cast<iconv_t>(-1)) toUtf8_ = iconv_open("UTF-8", "CP932");
    if (toUtf8_ == reinterpret_cast<iconv_t>(-1)) return false;
    iconv(toUtf8_, nullptr, nullptr, nullptr, nullptr);
    std::string out(text.size() * 3 + 4, '\0');
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    char* to = out.data();
    size_t toLeft = out.size();
    if (iconv(toUtf8_, &in, &inLeft, &to, &toLeft) == static_cast<size_t>(-1)) return false;
    out.resize(out.size() - toLeft);
    utf8 = std::move(out);
    return true;
  }

 private:
  const UnpackRequest& request_;
  iconv_t toUtf8_ = reinterpret_cast<iconv_t>(-1);
};

// While it lives, this thread's character type is UTF-8, so that libarchive gives names as
// UTF-8 and can convert any name it reads; the process's own locale stays as it is.
class Utf8Names {
 public:
  Utf8Names() : mine_(newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0))) {
    if (mine_ != static_cast<locale_t>(0)) before_ = uselocale(mine_);
  }
  ~Utf8Names() {
    if (mine_ == static_cast<locale_t>(0)) return;
    uselocale(before_);
    freelocale(mine_);
  }
  Utf8Names(const Utf8Names&) = delete;
  Utf8Names& operator=(const Utf8Names&) = delete;

 private:
  locale_t mine_;
  locale_t before_ = static_cast<locale_t>(0);
};

UnpackResult UnpackSource(ByteSource& source, const UnpackRequest& request) {
  ArchiveRequest asked;
  asked.Member = request.Member;
  asked.MemberVariable = request.MemberVariable;
  asked.Limit = request.Limit;
  asked.UnpackLimit = request.UnpackLimit;
  LinuxArchiveHost host(request);
  Utf8Names names;
  ArchiveResult got = UnpackArchive(source, asked, host);
  UnpackResult result;
  result.What = got.What;
  result.Reason = std::move(got.Reason);
  result.Members = std::move(got.Members);
  if (got.What == Unpacked::Copied) result.Fd = static_cast<NamelessCopy&>(*got.Copy).Release();
  return result;
}

}  // namespace

UnpackResult Unpack(int fd, const UnpackRequest& request) {
  // The source reads a descriptor of its own; the caller's stays open.
  struct stat st;
  int own = fstat(fd, &st) == 0 ? fcntl(fd, F_DUPFD_CLOEXEC, 0) : -1;
  if (own < 0) {
    UnpackResult r;
    r.What = Unpacked::Refused;
    r.Reason = std::string("cannot read the file: ") + std::strerror(errno);
    return r;
  }
  FileByteSource source(own, static_cast<uint64_t>(st.st_size));
  return UnpackSource(source, request);
}

UnpackResult UnpackMemory(const uint8_t* data, size_t size, const UnpackRequest& request) {
  MemoryByteSource source(data, size);
  return UnpackSource(source, request);
}

}  // namespace zonpel
