// Compressed files and archives through libarchive. A file is asked of libarchive only when
// its first bytes are the mark of one of the formats, so that a disk image can never be
// taken for an archive by a weaker guess; what libarchive then finds decides.
#include "host/unpack.h"

#include <archive.h>
#include <archive_entry.h>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <clocale>
#include <cstring>
#include <memory>

#include "host/temp_copy.h"

namespace zonpel {

namespace {

// The libarchive functions zonpel calls, looked up in the library when a file first needs
// reading, so that a run on plain images never maps libarchive or what it needs.
#define ZONPEL_ARCHIVE_FUNCTIONS(X)    \
  X(archive_entry_filetype)            \
  X(archive_entry_hardlink)            \
  X(archive_entry_is_encrypted)        \
  X(archive_entry_pathname)            \
  X(archive_entry_pathname_utf8)       \
  X(archive_entry_size)                \
  X(archive_entry_size_is_set)         \
  X(archive_error_string)              \
  X(archive_filter_code)               \
  X(archive_filter_count)              \
  X(archive_format)                    \
  X(archive_read_data_block)           \
  X(archive_read_free)                 \
  X(archive_read_new)                  \
  X(archive_read_next_header)          \
  X(archive_read_open1)                \
  X(archive_read_open_memory)          \
  X(archive_read_set_callback_data)    \
  X(archive_read_set_format_option)    \
  X(archive_read_set_read_callback)    \
  X(archive_read_set_seek_callback)    \
  X(archive_read_set_skip_callback)    \
  X(archive_read_support_filter_bzip2) \
  X(archive_read_support_filter_gzip)  \
  X(archive_read_support_filter_xz)    \
  X(archive_read_support_filter_zstd)  \
  X(archive_read_support_format_7zip)  \
  X(archive_read_support_format_lha)   \
  X(archive_read_support_format_rar)   \
  X(archive_read_support_format_rar5)  \
  X(archive_read_support_format_raw)   \
  X(archive_read_support_format_tar)   \
  X(archive_read_support_format_zip)   \
  X(archive_set_error)

struct ArchiveLibrary {
#define ZONPEL_ARCHIVE_POINTER(name) decltype(&::name) name = nullptr;
  ZONPEL_ARCHIVE_FUNCTIONS(ZONPEL_ARCHIVE_POINTER)
#undef ZONPEL_ARCHIVE_POINTER
};

// The library that the current unpacking reads through: set by LoadedArchiveLibrary.
const ArchiveLibrary* api = nullptr;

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

inline constexpr size_t kHeadBytes = 512;
inline constexpr size_t kReadBlock = 64 * 1024;

struct Mark {
  const char* Kind;
  size_t Offset;
  const char* Bytes;
  size_t Length;
};

// The first bytes of the formats read. A self-extracting archive starts as a DOS or Windows
// program; such a file that holds no archive is an image like any other.
constexpr Mark kMarks[] = {
    {"gzip stream", 0, "\x1F\x8B", 2},
    {"xz stream", 0,
     "\xFD"
     "7zXZ\0",
     6},
    {"zstd stream", 0, "\x28\xB5\x2F\xFD", 4},
    {"zip archive", 0, "PK\x03\x04", 4},
    {"zip archive", 0, "PK\x05\x06", 4},
    {"zip archive", 0, "PK\x07\x08", 4},
    {"7z archive", 0, "7z\xBC\xAF\x27\x1C", 6},
    {"rar archive", 0, "Rar!\x1A\x07", 6},
    {"tar archive", 257, "ustar", 5},
};
inline constexpr const char* kSelfExtracting = "self-extracting archive";

// bzip2: "BZh", the block size 1 to 9, then the mark of a first block (the digits of pi)
// or of the stream's end. "BZh" alone could begin a D88 image's name.
bool IsBzip2Mark(const uint8_t* head, size_t got) {
  if (got < 10 || std::memcmp(head, "BZh", 3) != 0 || head[3] < '1' || head[3] > '9') return false;
  return std::memcmp(head + 4, "\x31\x41\x59\x26\x53\x59", 6) == 0 ||
         std::memcmp(head + 4, "\x17\x72\x45\x38\x50\x90", 6) == 0;
}

// LZH headers: "-lh?-" or "-lz?-" two bytes in.
bool IsLzhMark(const uint8_t* head, size_t got) {
  return got >= 7 && head[2] == '-' && head[3] == 'l' && (head[4] == 'h' || head[4] == 'z') &&
         head[6] == '-';
}

// The kind of packed file that head starts like, or nullptr.
const char* PackedKind(const uint8_t* head, size_t got) {
  for (const Mark& m : kMarks) {
    if (got >= m.Offset + m.Length && std::memcmp(head + m.Offset, m.Bytes, m.Length) == 0) {
      return m.Kind;
    }
  }
  if (IsBzip2Mark(head, got)) return "bzip2 stream";
  if (IsLzhMark(head, got)) return "LZH archive";
  if (got >= 2 && head[0] == 'M' && head[1] == 'Z') return kSelfExtracting;
  return nullptr;
}

struct ReaderFree {
  void operator()(archive* a) const { api->archive_read_free(a); }
};
using Reader = std::unique_ptr<archive, ReaderFree>;

// A reader of the formats zonpel takes; with rawOnly, of a lone compressed stream only.
Reader NewReader(bool rawOnly) {
  Reader a(api->archive_read_new());
  if (!a) return a;
  api->archive_read_support_filter_gzip(a.get());
  api->archive_read_support_filter_xz(a.get());
  api->archive_read_support_filter_bzip2(a.get());
  api->archive_read_support_filter_zstd(a.get());
  // A lone compressed stream: its bytes are the one member.
  api->archive_read_support_format_raw(a.get());
  if (rawOnly) return a;
  api->archive_read_support_format_zip(a.get());
  api->archive_read_support_format_7zip(a.get());
  api->archive_read_support_format_lha(a.get());
  api->archive_read_support_format_rar(a.get());
  api->archive_read_support_format_rar5(a.get());
  api->archive_read_support_format_tar(a.get());
  // Names in LZH archives, and in zip archives without the UTF-8 mark, are Shift_JIS
  // where these disks come from.
  api->archive_read_set_format_option(a.get(), "lha", "hdrcharset", "CP932");
  api->archive_read_set_format_option(a.get(), "zip", "hdrcharset", "CP932");
  return a;
}

// The file an archive is read from, through read, skip and seek of zonpel's own over
// pread: the descriptor's own offset is never used.
struct FileSource {
  int Fd = -1;
  uint64_t Size = 0;
  uint64_t Offset = 0;
  std::array<uint8_t, kReadBlock> Buffer;
};

la_ssize_t SourceRead(archive* a, void* data, const void** block) {
  auto* source = static_cast<FileSource*>(data);
  for (;;) {
    ssize_t n = pread(source->Fd, source->Buffer.data(), source->Buffer.size(),
                      static_cast<off_t>(source->Offset));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      api->archive_set_error(a, errno, "cannot read the file: %s", std::strerror(errno));
      return -1;
    }
    source->Offset += static_cast<uint64_t>(n);
    *block = source->Buffer.data();
    return n;
  }
}

la_int64_t SourceSkip(archive*, void* data, la_int64_t request) {
  auto* source = static_cast<FileSource*>(data);
  uint64_t left = source->Size > source->Offset ? source->Size - source->Offset : 0;
  uint64_t skip = request < 0 ? 0 : static_cast<uint64_t>(request);
  if (skip > left) skip = left;
  source->Offset += skip;
  return static_cast<la_int64_t>(skip);
}

la_int64_t SourceSeek(archive*, void* data, la_int64_t offset, int whence) {
  auto* source = static_cast<FileSource*>(data);
  int64_t base = whence == SEEK_SET   ? 0
                 : whence == SEEK_CUR ? static_cast<int64_t>(source->Offset)
                                      : static_cast<int64_t>(source->Size);
  if (base + offset < 0) return ARCHIVE_FATAL;
  source->Offset = static_cast<uint64_t>(base + offset);
  return static_cast<la_int64_t>(source->Offset);
}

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

bool Failed(int r) { return r != ARCHIVE_OK && r != ARCHIVE_WARN && r != ARCHIVE_EOF; }

std::string LibraryError(archive* a) {
  const char* text = api->archive_error_string(a);
  return text != nullptr && *text != '\0' ? text : "the stream is damaged";
}

UnpackResult Refusal(std::string reason) {
  UnpackResult r;
  r.What = Unpacked::Refused;
  r.Reason = std::move(reason);
  return r;
}

// A member's name as it is shown: UTF-8 when libarchive knows it so, else its own bytes.
std::string ShownName(archive_entry* e) {
  const char* name = api->archive_entry_pathname_utf8(e);
  if (name == nullptr) name = api->archive_entry_pathname(e);
  return name != nullptr ? name : "";
}

bool SameName(const char* name, const char* wanted) {
  if (name == nullptr) return false;
  if (std::strncmp(name, "./", 2) == 0) name += 2;
  if (std::strncmp(wanted, "./", 2) == 0) wanted += 2;
  return std::strcmp(name, wanted) == 0;
}

bool NamedBy(archive_entry* e, const char* wanted) {
  return SameName(api->archive_entry_pathname(e), wanted) ||
         SameName(api->archive_entry_pathname_utf8(e), wanted);
}

// A plain file, not a directory, link or device, and not a second name of a file before.
bool IsRegularMember(archive_entry* e) {
  return api->archive_entry_filetype(e) == AE_IFREG && api->archive_entry_hardlink(e) == nullptr;
}

// The CRC-32 of gzip (reflected polynomial 0xEDB88320), continued over data.
uint32_t Crc32(uint32_t crc, const uint8_t* data, size_t size) {
  static const auto kTable = [] {
    std::array<uint32_t, 256> table = {};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      table[i] = c;
    }
    return table;
  }();
  crc = ~crc;
  for (size_t i = 0; i < size; ++i) crc = kTable[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

// The last 8 bytes of a gzip file: the CRC-32 and the size (modulo 2^32) of its data.
struct GzipTrailer {
  bool Known = false;
  uint32_t Crc = 0;
  uint32_t Size = 0;
};

// libarchive does not check a gzip stream's CRC, so a changed byte would pass unseen: the
// copy of a lone gzip stream is checked against trailer here. Several gzip streams one
// after another, whose last trailer holds for the last one only, cannot be checked so and
// are refused with the damaged ones.
bool GzipDamaged(const GzipTrailer& trailer, uint32_t crc, uint64_t size) {
  return trailer.Known && (trailer.Size != static_cast<uint32_t>(size) || trailer.Crc != crc);
}

// Copies the data of the current member into a nameless file: its descriptor, or -1 with
// the reason in result.
int CopyMember(archive* a, archive_entry* e, const char* kind, bool inArchive,
               const GzipTrailer& trailer, const UnpackRequest& request, UnpackResult& result) {
  // "member DISK.D88 of the zip archive", or "the xz stream".
  const std::string what =
      inArchive ? "member " + ShownName(e) + " of the " + kind : std::string("the ") + kind;
  if (api->archive_entry_size_is_set(e) &&
      static_cast<uint64_t>(api->archive_entry_size(e)) > request.Limit) {
    result =
        Refusal(what + " is larger than " + SizeText(request.Limit) + ", more than zonpel copies");
    return -1;
  }
  std::string reason;
  int fd = MakeNamelessFile(request.TempDirectory, true, reason);
  if (fd < 0) {
    result = Refusal(reason);
    return -1;
  }
  SparseCopy copy(fd, request.Limit);
  auto copyFailed = [&] {
    return copy.OverLimit() ? what + " is " + copy.Reason() + "; its copy is removed"
                            : copy.Reason() + " of " + what;
  };
  uint32_t crc = 0;
  bool inOrder = true;  // the CRC holds only for data that came whole and in order
  for (;;) {
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    int r = api->archive_read_data_block(a, &block, &size, &offset);
    if (r == ARCHIVE_EOF) break;
    if (trailer.Known && inOrder) {
      inOrder = offset >= 0 && static_cast<uint64_t>(offset) == copy.End();
      crc = Crc32(crc, static_cast<const uint8_t*>(block), size);
    }
    if (Failed(r) || offset < 0) {
      result = Refusal("cannot read " + what + ": " + LibraryError(a));
      close(fd);
      return -1;
    }
    if (!copy.Write(static_cast<uint64_t>(offset), static_cast<const uint8_t*>(block), size)) {
      result = Refusal(copyFailed());
      close(fd);
      return -1;
    }
  }
  uint64_t size = copy.End();
  if (api->archive_entry_size_is_set(e) &&
      static_cast<uint64_t>(api->archive_entry_size(e)) > size) {
    size = static_cast<uint64_t>(api->archive_entry_size(e));  // a sparse member ends in a hole
  }
  if (!copy.Finish(size)) {
    result = Refusal(copyFailed());
    close(fd);
    return -1;
  }
  if (inOrder && GzipDamaged(trailer, crc, size)) {
    result = Refusal("cannot read " + what +
                     ": its data does not match its CRC and size (damaged, or several gzip "
                     "streams one after another)");
    close(fd);
    return -1;
  }
  return fd;
}

// The kind of archive that a reads, for reasons.
const char* ArchiveKind(archive* a, const char* kind) {
  switch (api->archive_format(a) & ARCHIVE_FORMAT_BASE_MASK) {
    case ARCHIVE_FORMAT_ZIP:
      return "zip archive";
    case ARCHIVE_FORMAT_7ZIP:
      return "7z archive";
    case ARCHIVE_FORMAT_LHA:
      return "LZH archive";
    case ARCHIVE_FORMAT_RAR:
    case ARCHIVE_FORMAT_RAR_V5:
      return "rar archive";
    case ARCHIVE_FORMAT_TAR:
      return api->archive_filter_code(a, 0) == ARCHIVE_FILTER_NONE ? "tar archive"
                                                                   : "compressed tar archive";
    default:
      return kind;
  }
}

// Reads the opened archive a, which started like kind, down to the member asked for.
// retryRaw: a compressed stream whose bytes begin with a block of zeros, which the tar
// reader takes for an empty archive; it is then one file to be read again as such.
UnpackResult ReadArchive(archive* a, const char* kind, const GzipTrailer& fileTrailer,
                         const UnpackRequest& request, bool& retryRaw) {
  const bool selfExtracting = kind == kSelfExtracting;
  archive_entry* e = nullptr;
  int r = api->archive_read_next_header(a, &e);
  retryRaw = r == ARCHIVE_EOF &&
             (api->archive_format(a) & ARCHIVE_FORMAT_BASE_MASK) == ARCHIVE_FORMAT_TAR &&
             api->archive_filter_code(a, 0) != ARCHIVE_FILTER_NONE;
  if (retryRaw) return {};
  kind = ArchiveKind(a, kind);
  if (Failed(r)) {
    if (selfExtracting) return {};
    return Refusal(std::string("cannot read the ") + kind + ": " + LibraryError(a));
  }
  UnpackResult result;
  result.Archive = api->archive_format(a) != ARCHIVE_FORMAT_RAW;
  if (!result.Archive && api->archive_filter_code(a, 0) == ARCHIVE_FILTER_NONE) {
    // Neither compressed nor an archive after all.
    if (selfExtracting) return {};
    return Refusal(std::string("starts like a ") + kind + " but is not one that can be read");
  }
  if (!result.Archive && request.Member != nullptr) {
    return Refusal(std::string(request.MemberVariable) + " names a member, but the " + kind +
                   " holds one file without a name");
  }

  int chosen = -1;
  for (; r != ARCHIVE_EOF; r = api->archive_read_next_header(a, &e)) {
    if (Failed(r)) {
      if (chosen >= 0) close(chosen);
      return Refusal(std::string("cannot read the ") + kind + ": " + LibraryError(a));
    }
    if (!IsRegularMember(e)) continue;
    result.Members.push_back(ShownName(e));
    bool pick = request.Member != nullptr ? NamedBy(e, request.Member) : result.Members.size() == 1;
    if (!pick) {
      if (chosen >= 0) {
        close(chosen);  // a second file: the choice is the user's
        chosen = -1;
      }
      continue;
    }
    if (api->archive_entry_is_encrypted(e)) {
      return Refusal("member " + result.Members.back() +
                     " is encrypted, and zonpel reads no encrypted members");
    }
    UnpackResult failure;
    // Only a lone gzip stream is checked against the file's trailer.
    bool loneGzip = !result.Archive && api->archive_filter_count(a) == 2 &&
                    api->archive_filter_code(a, 0) == ARCHIVE_FILTER_GZIP;
    chosen = CopyMember(a, e, kind, result.Archive, loneGzip ? fileTrailer : GzipTrailer{}, request,
                        failure);
    if (chosen < 0) return failure;
    if (request.Member != nullptr) break;
  }
  if (chosen >= 0) {
    result.What = Unpacked::Copied;
    result.Fd = chosen;
    result.Members.clear();
    return result;
  }
  result.What = Unpacked::Refused;
  if (request.Member != nullptr && !result.Members.empty()) {
    result.Reason = std::string("the ") + kind + " holds no file named by " +
                    request.MemberVariable + "; it holds:";
  } else if (result.Members.empty()) {
    result.Reason = std::string("the ") + kind + " holds no file";
  } else {
    result.Reason = std::string("the ") + kind + " holds " + std::to_string(result.Members.size()) +
                    " files; " + request.MemberVariable + " picks one:";
  }
  return result;
}

GzipTrailer TrailerOf(const uint8_t* data, size_t size) {
  GzipTrailer trailer;
  if (size < 8) return trailer;
  const uint8_t* p = data + size - 8;
  auto le32 = [](const uint8_t* q) {
    return static_cast<uint32_t>(q[0]) | static_cast<uint32_t>(q[1]) << 8 |
           static_cast<uint32_t>(q[2]) << 16 | static_cast<uint32_t>(q[3]) << 24;
  };
  trailer.Known = true;
  trailer.Crc = le32(p);
  trailer.Size = le32(p + 4);
  return trailer;
}

// A file that is no archive at all, though request names a member: refused, so that a
// user who asked for one file is never shown another.
UnpackResult Judged(UnpackResult result, const UnpackRequest& request) {
  if (result.What != Unpacked::NotPacked || request.Member == nullptr) return result;
  return Refusal(std::string(request.MemberVariable) +
                 " names a member, but the image is not an archive");
}

UnpackResult UnpackFile(int fd, const UnpackRequest& request) {
  std::array<uint8_t, kHeadBytes> head = {};
  size_t got = 0;
  while (got < head.size()) {
    ssize_t n = pread(fd, head.data() + got, head.size() - got, static_cast<off_t>(got));
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  const char* kind = PackedKind(head.data(), got);
  if (kind == nullptr) return {};
  std::string reason;
  if ((api = LoadedArchiveLibrary(request.Library, reason)) == nullptr) return Refusal(reason);
  struct stat st;
  if (fstat(fd, &st) != 0) return Refusal("cannot start reading the archive");
  Utf8Names names;
  auto source = std::make_unique<FileSource>();
  source->Fd = fd;
  source->Size = static_cast<uint64_t>(st.st_size);
  GzipTrailer trailer;
  uint8_t last[8];
  if (source->Size >= 8 && pread(fd, last, 8, static_cast<off_t>(source->Size - 8)) == 8) {
    trailer = TrailerOf(last, 8);
  }
  bool retryRaw = false;
  for (bool rawOnly : {false, true}) {
    Reader a = NewReader(rawOnly);
    if (!a) return Refusal("cannot start reading the archive");
    source->Offset = 0;
    api->archive_read_set_callback_data(a.get(), source.get());
    api->archive_read_set_read_callback(a.get(), SourceRead);
    api->archive_read_set_skip_callback(a.get(), SourceSkip);
    api->archive_read_set_seek_callback(a.get(), SourceSeek);
    if (api->archive_read_open1(a.get()) != ARCHIVE_OK) {
      if (kind == kSelfExtracting) return {};
      return Refusal(std::string("cannot read the ") + kind + ": " + LibraryError(a.get()));
    }
    UnpackResult result = ReadArchive(a.get(), kind, trailer, request, retryRaw);
    if (!retryRaw) return result;
  }
  return Refusal(std::string("cannot read the ") + kind);
}

UnpackResult UnpackBytes(const uint8_t* data, size_t size, const UnpackRequest& request) {
  const char* kind = PackedKind(data, size < kHeadBytes ? size : kHeadBytes);
  if (kind == nullptr) return {};
  std::string reason;
  if ((api = LoadedArchiveLibrary(request.Library, reason)) == nullptr) return Refusal(reason);
  Utf8Names names;
  bool retryRaw = false;
  for (bool rawOnly : {false, true}) {
    Reader a = NewReader(rawOnly);
    if (!a) return Refusal("cannot start reading the archive");
    if (api->archive_read_open_memory(a.get(), data, size) != ARCHIVE_OK) {
      if (kind == kSelfExtracting) return {};
      return Refusal(std::string("cannot read the ") + kind + ": " + LibraryError(a.get()));
    }
    UnpackResult result = ReadArchive(a.get(), kind, TrailerOf(data, size), request, retryRaw);
    if (!retryRaw) return result;
  }
  return Refusal(std::string("cannot read the ") + kind);
}

}  // namespace

UnpackResult Unpack(int fd, const UnpackRequest& request) {
  return Judged(UnpackFile(fd, request), request);
}

UnpackResult UnpackMemory(const uint8_t* data, size_t size, const UnpackRequest& request) {
  return Judged(UnpackBytes(data, size, request), request);
}

}  // namespace zonpel
