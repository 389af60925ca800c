// Compressed files and archives through libarchive, level by level. A source is asked of
// libarchive only when its first bytes are the mark of one of the formats, so that a disk
// image can never be taken for an archive by a weaker guess; what libarchive then finds
// decides. Each level is one libarchive reader: a compressed stream is one filter layer
// and nothing more (so that each gzip layer is checked against its own trailer), an archive
// one format. A level reads the level above it through a stream of that level's member;
// only the image at the bottom is copied.
#include "archives/archive_reader.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

#include "archives/member_names.h"
#include "images/image_fields.h"
#include "images/image_kinds.h"
#include "text/error_line.h"
#include "text/failures.h"
#include "text/size_text.h"
#include "text/translate.h"

namespace zonpel {

namespace {

// Why a reading stops that unpacks more than limit from what (an archive, a stream): only a
// damaged archive unpacks so much.
// A kind of stream or archive as the reasons name it: "the gzip stream".
std::string TheKind(const char* name) { return Piece(N_("the {0}"), {Arg::Own(Tr(name))}); }

std::string MoreThanUnpacked(const std::string& what, uint64_t limit) {
  const std::string size = SizeText(limit);
  return Piece(N_("cannot read {0}: more than {1} unpacked, as only a damaged archive would"),
               {Arg::Own(what.c_str()), Arg::Own(size.c_str())});
}

inline constexpr size_t kHeadBytes = 512;
inline constexpr size_t kReadBlock = 64 * 1024;
// The most recent bytes of a member stream that a reader below it may read again (a gzip
// trailer, a seek back a little) without the stream being read again from its start.
inline constexpr size_t kWindow = 256 * 1024;
// The most levels unpacked; an image deeper than this is refused, never taken raw.
inline constexpr int kMaxLevels = 8;

enum class Layer : uint8_t { Stream, Archive, SelfExtracting };

struct Kind {
  const char* Name;  // "gzip stream", "zip archive"
  Layer What;
  int Filter;  // Stream: the libarchive filter; Archive: its ARCHIVE_FORMAT_
};

struct Mark {
  Kind What;
  size_t Offset;
  const char* Bytes;
  size_t Length;
};

// The first bytes of the formats read.
constexpr Mark kMarks[] = {
    {{N_("gzip stream"), Layer::Stream, ARCHIVE_FILTER_GZIP}, 0, "\x1F\x8B", 2},
    {{N_("xz stream"), Layer::Stream, ARCHIVE_FILTER_XZ},
     0,
     "\xFD"
     "7zXZ\0",
     6},
    {{N_("zstd stream"), Layer::Stream, ARCHIVE_FILTER_ZSTD}, 0, "\x28\xB5\x2F\xFD", 4},
    {{N_("zip archive"), Layer::Archive, ARCHIVE_FORMAT_ZIP}, 0, "PK\x03\x04", 4},
    {{N_("zip archive"), Layer::Archive, ARCHIVE_FORMAT_ZIP}, 0, "PK\x05\x06", 4},
    {{N_("zip archive"), Layer::Archive, ARCHIVE_FORMAT_ZIP}, 0, "PK\x07\x08", 4},
    {{N_("7z archive"), Layer::Archive, ARCHIVE_FORMAT_7ZIP}, 0, "7z\xBC\xAF\x27\x1C", 6},
    {{N_("rar archive"), Layer::Archive, ARCHIVE_FORMAT_RAR}, 0, "Rar!\x1A\x07", 6},
    {{N_("tar archive"), Layer::Archive, ARCHIVE_FORMAT_TAR}, 257, "ustar", 5},
};
constexpr Kind kBzip2 = {N_("bzip2 stream"), Layer::Stream, ARCHIVE_FILTER_BZIP2};
constexpr Kind kLzh = {N_("LZH archive"), Layer::Archive, ARCHIVE_FORMAT_LHA};
// A self-extracting archive starts as a DOS or Windows program; such a file that holds no
// archive is an image like any other.
constexpr Kind kSelfExtracting = {N_("self-extracting archive"), Layer::SelfExtracting, 0};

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

// The kind of packed file that source starts like, or nullptr. A container image wins
// over a first sector that starts "MZ".
const Kind* PackedKind(ByteSource& source) {
  std::array<uint8_t, kHeadBytes> head = {};
  const size_t got = source.ReadAt(0, head.data(), head.size()).Got;
  for (const Mark& m : kMarks) {
    if (got >= m.Offset + m.Length && std::memcmp(head.data() + m.Offset, m.Bytes, m.Length) == 0) {
      return &m.What;
    }
  }
  if (IsBzip2Mark(head.data(), got)) return &kBzip2;
  if (IsLzhMark(head.data(), got)) return &kLzh;
  if (got >= 2 && head[0] == 'M' && head[1] == 'Z') {
    ImageFile file;
    file.Source = &source;
    if (!IsContainerImage(file)) return &kSelfExtracting;
  }
  return nullptr;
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

// What one unpacking shares across its levels.
struct Context {
  const ArchiveLibrary* Api = nullptr;
  ArchiveHost* Host = nullptr;
  const ArchiveRequest* Request = nullptr;
  uint64_t Unpacked = 0;  // bytes that member streams delivered, and members read past
  std::string Failure;    // the first failure a stream met, which the reason tells

  // Records reason unless a failure is already recorded; false, for returning.
  bool Fail(std::string reason) {
    if (Failure.empty()) Failure = std::move(reason);
    return false;
  }
};

std::string LibraryError(const Context& c, archive* a) {
  const char* text = c.Api->archive_error_string(a);
  return text != nullptr && *text != '\0' ? text : Tr(N_("the data is damaged"));
}

// One libarchive reader over a byte source, and where it stands in it.
class Level {
 public:
  Level(Context& c, ByteSource& source, const Kind& kind) : c_(c), source_(source), kind_(kind) {}
  ~Level() { Close(); }
  Level(const Level&) = delete;
  Level& operator=(const Level&) = delete;

  // Opens a new reader at the start of the source. False with reason set.
  bool Open(std::string& reason) {
    Close();
    const ArchiveLibrary& api = *c_.Api;
    a_ = api.archive_read_new();
    if (a_ == nullptr) {
      reason = Tr(N_("cannot start reading the archive"));
      return false;
    }
    offset_ = 0;
    entries_ = 0;
    if (kind_.What == Layer::Stream) {
      // This one filter and no guess beyond it: what it unpacks is the next level's.
      api.archive_read_append_filter(a_, kind_.Filter);
      api.archive_read_support_format_raw(a_);
    } else {
      // The one format that the mark names (so that no other format's bidder seeks to the
      // end of a stream); a self-extracting archive may hold any but tar.
      const int f = kind_.What == Layer::Archive ? kind_.Filter : 0;
      if (f == 0 || f == ARCHIVE_FORMAT_ZIP) api.archive_read_support_format_zip(a_);
      if (f == 0 || f == ARCHIVE_FORMAT_7ZIP) api.archive_read_support_format_7zip(a_);
      if (f == 0 || f == ARCHIVE_FORMAT_LHA) {
        api.archive_read_support_format_lha(a_);
        // LZH names carry no character set, and a name that libarchive cannot convert
        // ends the reading: Shift_JIS, where these disks come from, else UTF-8
        // (LzhNamesInUtf8).
        api.archive_read_set_format_option(a_, "lha", "hdrcharset", lzhUtf8_ ? "UTF-8" : "CP932");
      }
      if (f == 0 || f == ARCHIVE_FORMAT_RAR) {
        api.archive_read_support_format_rar(a_);
        api.archive_read_support_format_rar5(a_);
      }
      if (f == ARCHIVE_FORMAT_TAR) api.archive_read_support_format_tar(a_);
      // Zip names without their UTF-8 flag come as stored, and member_names spells them.
    }
    api.archive_read_set_callback_data(a_, this);
    api.archive_read_set_read_callback(a_, Read);
    api.archive_read_set_skip_callback(a_, Skip);
    api.archive_read_set_seek_callback(a_, Seek);
    if (api.archive_read_open1(a_) != ARCHIVE_OK) {
      // A stream whose first block does not unpack leaves libarchive finding no format in
      // it: the stream is damaged.
      reason = kind_.What == Layer::Stream && c_.Failure.empty()
                   ? Piece(N_("cannot read {0}: it is damaged ({1})"),
                           {Arg::Own(TheKind(kind_.Name).c_str()),
                            Arg::Own(LibraryError(c_, a_).c_str())})
                   : Why();
      return false;
    }
    return true;
  }

  // The next header: libarchive's status, and in entry what it read.
  int Next(archive_entry** entry) {
    int r = c_.Api->archive_read_next_header(a_, entry);
    if (r == ARCHIVE_OK || r == ARCHIVE_WARN) ++entries_;
    return r;
  }

  // Reads the source again from its start, up to the header of the current entry. False
  // with reason set.
  bool Restart(std::string& reason) {
    archive_entry* e = nullptr;
    return Reach(entries_, &e, reason);
  }

  // Reads the source again from its start, up to header number want (from 1), which entry
  // then holds. False with reason set, also when that header has a fault.
  bool Reach(int want, archive_entry** entry, std::string& reason) {
    if (!Open(reason)) return false;
    while (entries_ < want) {
      int r = Next(entry);
      if (r == ARCHIVE_OK || (r == ARCHIVE_WARN && entries_ < want)) continue;
      reason = Why();
      return false;
    }
    return true;
  }

  // How many headers have been read since the last Open.
  int Entries() const { return entries_; }

  // Why the reader failed: a failure of the source above, else libarchive's words.
  std::string Why() const {
    if (!c_.Failure.empty()) return c_.Failure;
    return Piece(N_("cannot read {0}: {1}"),
                 {Arg::Own(TheKind(Name()).c_str()), Arg::Own(LibraryError(c_, a_).c_str())});
  }

  // From the next Open on, LZH names are read as UTF-8; false when they are already.
  bool LzhNamesInUtf8() {
    if (lzhUtf8_ || a_ == nullptr ||
        (c_.Api->archive_format(a_) & ARCHIVE_FORMAT_BASE_MASK) != ARCHIVE_FORMAT_LHA) {
      return false;
    }
    lzhUtf8_ = true;
    return true;
  }

  archive* Reader() const { return a_; }
  ByteSource& Source() const { return source_; }
  const Kind& KindOf() const { return kind_; }
  Context& Shared() const { return c_; }

  // The kind as libarchive found it, for reasons.
  const char* Name() const {
    if (a_ == nullptr || kind_.What == Layer::Stream) return kind_.Name;
    switch (c_.Api->archive_format(a_) & ARCHIVE_FORMAT_BASE_MASK) {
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
        return "tar archive";
      default:
        return kind_.Name;
    }
  }

 private:
  void Close() {
    if (a_ != nullptr) c_.Api->archive_read_free(a_);
    a_ = nullptr;
  }

  static la_ssize_t Read(archive* a, void* data, const void** block) {
    auto* level = static_cast<Level*>(data);
    ByteRead got = level->source_.ReadAt(level->offset_, level->buffer_.data(), kReadBlock);
    if (got.Error != 0) {
      if (level->c_.Failure.empty()) {
        level->c_.Fail(
            Piece(N_("cannot read the file: {0}"), {Arg::Own(std::strerror(got.Error))}));
      }
      level->c_.Api->archive_set_error(a, got.Error, "%s", level->c_.Failure.c_str());
      return -1;
    }
    level->offset_ += got.Got;
    *block = level->buffer_.data();
    return static_cast<la_ssize_t>(got.Got);
  }

  static la_int64_t Skip(archive*, void* data, la_int64_t request) {
    auto* level = static_cast<Level*>(data);
    if (request <= 0) return 0;
    level->offset_ += static_cast<uint64_t>(request);
    return request;
  }

  static la_int64_t Seek(archive*, void* data, la_int64_t offset, int whence) {
    auto* level = static_cast<Level*>(data);
    int64_t base = whence == SEEK_SET   ? 0
                   : whence == SEEK_CUR ? static_cast<int64_t>(level->offset_)
                                        : static_cast<int64_t>(level->source_.Size());
    if (base + offset < 0) return ARCHIVE_FATAL;
    level->offset_ = static_cast<uint64_t>(base + offset);
    return static_cast<la_int64_t>(level->offset_);
  }

  Context& c_;
  ByteSource& source_;
  const Kind& kind_;
  archive* a_ = nullptr;
  int entries_ = 0;  // headers read since the reader was opened
  bool lzhUtf8_ = false;
  uint64_t offset_ = 0;
  std::array<uint8_t, kReadBlock> buffer_;
};

// The data of a level's current entry as a byte source, read in order as libarchive
// unpacks it. A read behind the bytes kept reads the level again from its start. Every
// fault libarchive reports for the data, warnings included, fails the read; the data of a
// gzip layer is checked against the layer's CRC and size at its end.
class MemberStream : public ByteSource {
 public:
  // what names the data in reasons ("member DISK.D88 of the zip archive"); declaredSize is
  // the size that the entry states, or kUnknown.
  MemberStream(Level& level, std::string what, uint64_t declaredSize)
      : level_(level), what_(std::move(what)), declared_(declaredSize) {}

  ByteRead ReadAt(uint64_t offset, uint8_t* buffer, size_t size) override {
    ByteRead read;
    while (read.Got < size) {
      const uint64_t at = offset + read.Got;
      const size_t want = size - read.Got;
      if (at >= holeFrom_ && at < holeTo_) {
        const size_t n = holeTo_ - at < want ? static_cast<size_t>(holeTo_ - at) : want;
        std::memset(buffer + read.Got, 0, n);
        read.Got += n;
      } else if (at < kept_) {
        if (!Rewind()) return {read.Got, EIO};
      } else if (at < delivered_) {
        const size_t n = delivered_ - at < want ? static_cast<size_t>(delivered_ - at) : want;
        std::memcpy(buffer + read.Got, window_.data() + (at - kept_), n);
        read.Got += n;
      } else if (ended_) {
        break;
      } else if (!Pull()) {
        read.Error = EIO;
        break;
      }
    }
    return read;
  }

  uint64_t Size() const override {
    if (!ended_ && declared_ == kUnknown) {
      // The size is known only at the end: read through to it.
      auto* self = const_cast<MemberStream*>(this);
      while (!self->ended_ && self->Pull()) {
      }
    }
    return ended_ ? delivered_ : declared_;
  }

  // The next piece of the data, for copying: false at the end (ended) or on a failure.
  bool Next(const uint8_t*& data, size_t& size, uint64_t& offset) {
    if (ended_ || !Pull()) return false;
    data = last_;
    size = lastSize_;
    offset = lastOffset_;
    return true;
  }

  // From now on no bytes are kept: the stream is read once, in order, by Next.
  void StopKeeping() {
    keep_ = false;
    window_.clear();
    window_.shrink_to_fit();
    kept_ = delivered_;
  }

  // Reads the rest of the data, so that every check at its end is made (a gzip layer's
  // trailer, a member's CRC). False on a failure.
  bool ReadToEnd() {
    StopKeeping();
    while (!ended_) {
      if (!Pull()) return false;
    }
    return true;
  }

  uint64_t Delivered() const { return delivered_; }
  uint64_t Declared() const { return declared_; }
  const std::string& What() const { return what_; }
  static constexpr uint64_t kUnknown = ~uint64_t{0};

 private:
  // Unpacks the next block; a gap before it (a hole of a sparse member) reads as zeros.
  bool Pull() {
    Context& c = level_.Shared();
    const ArchiveLibrary& api = *c.Api;
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    if (!c.Failure.empty()) return false;
    int r = api.archive_read_data_block(level_.Reader(), &block, &size, &offset);
    if (r == ARCHIVE_EOF) {
      ended_ = true;
      return Checked();
    }
    if (r != ARCHIVE_OK) {
      // Warnings too: a CRC or a size that does not match is one.
      return c.Fail(
          Piece(N_("cannot read {0}: {1}"),
                {Arg::Own(what_.c_str()), Arg::Own(LibraryError(c, level_.Reader()).c_str())}));
    }
    if (offset < 0 || static_cast<uint64_t>(offset) < delivered_) {
      return c.Fail(
          Piece(N_("cannot read {0}: its data is out of order"), {Arg::Own(what_.c_str())}));
    }
    const auto* bytes = static_cast<const uint8_t*>(block);
    c.Unpacked += size + (static_cast<uint64_t>(offset) - delivered_);
    if (c.Unpacked > c.Request->UnpackLimit) {
      return c.Fail(MoreThanUnpacked(what_, c.Request->UnpackLimit));
    }
    if (IsGzip()) crc_ = Crc32(crc_, bytes, size);
    last_ = bytes;
    lastSize_ = size;
    lastOffset_ = static_cast<uint64_t>(offset);
    if (keep_) Keep(bytes, size, static_cast<uint64_t>(offset));
    delivered_ = static_cast<uint64_t>(offset) + size;
    if (!keep_) kept_ = delivered_;
    return true;
  }

  // Adds the block at offset to the bytes kept, with zeros for a gap before it, dropping
  // the oldest beyond the window but never the block or its gap. A gap longer than the
  // window (a hole of a sparse member) is remembered as a hole instead.
  void Keep(const uint8_t* bytes, size_t size, uint64_t offset) {
    const uint64_t gap = offset - delivered_;
    if (gap > kWindow) {
      holeFrom_ = delivered_;
      holeTo_ = offset;
      window_.clear();
      kept_ = offset;
    } else {
      window_.resize(window_.size() + static_cast<size_t>(gap), 0);
    }
    window_.insert(window_.end(), bytes, bytes + size);
    const size_t least = gap > kWindow ? size : size + static_cast<size_t>(gap);
    const size_t keep = least > kWindow ? least : kWindow;
    if (window_.size() > keep) {
      const size_t drop = window_.size() - keep;
      window_.erase(window_.begin(), window_.begin() + static_cast<std::ptrdiff_t>(drop));
      kept_ += drop;
    }
  }

  bool IsGzip() const {
    return level_.KindOf().What == Layer::Stream && level_.KindOf().Filter == ARCHIVE_FILTER_GZIP;
  }

  // Reads the level again up to this entry, for a read behind the bytes kept.
  bool Rewind() {
    std::string reason;
    if (!level_.Restart(reason)) return level_.Shared().Fail(reason);
    window_.clear();
    kept_ = delivered_ = 0;
    holeFrom_ = holeTo_ = 0;
    ended_ = false;
    crc_ = 0;
    return true;
  }

  // At the end of a gzip layer: its trailer holds the CRC-32 and size of what it unpacked,
  // and only zeros (padding, as gzip takes them) may follow it.
  bool Checked() {
    if (!IsGzip()) return true;
    Context& c = level_.Shared();
    ByteSource& source = level_.Source();
    const la_int64_t used = c.Api->archive_filter_bytes(level_.Reader(), -1);
    uint8_t trailer[8];
    const Arg what = Arg::Own(what_.c_str());
    if (used < 8 || source.ReadAt(static_cast<uint64_t>(used) - 8, trailer, 8).Got != 8) {
      return c.Fail(Piece(N_("cannot read {0}: its end cannot be read"), {what}));
    }
    if (le32(trailer) != crc_ || le32(trailer + 4) != static_cast<uint32_t>(delivered_)) {
      return c.Fail(Piece(N_("cannot read {0}: its data does not match its CRC and size "
                             "(damaged, or several gzip streams one after another)"),
                          {what}));
    }
    std::array<uint8_t, 4096> after;
    for (uint64_t at = static_cast<uint64_t>(used);;) {
      ByteRead got = source.ReadAt(at, after.data(), after.size());
      for (size_t i = 0; i < got.Got; ++i) {
        if (after[i] != 0) {
          return c.Fail(
              Piece(N_("cannot read {0}: bytes that are not zeros follow its end"), {what}));
        }
      }
      if (got.Got < after.size()) break;
      at += got.Got;
    }
    return true;
  }

  Level& level_;
  std::string what_;
  uint64_t declared_;
  bool keep_ = true;
  std::vector<uint8_t> window_;  // the bytes [kept_, delivered_)
  uint64_t kept_ = 0;
  uint64_t holeFrom_ = 0;  // the last hole too long to keep: zeros in [holeFrom_, holeTo_)
  uint64_t holeTo_ = 0;
  uint64_t delivered_ = 0;
  bool ended_ = false;
  uint32_t crc_ = 0;
  const uint8_t* last_ = nullptr;
  size_t lastSize_ = 0;
  uint64_t lastOffset_ = 0;
};

ArchiveResult Refused(std::string reason) {
  ArchiveResult r;
  r.What = Unpacked::Refused;
  r.Reason = std::move(reason);
  return r;
}

// A member as it is listed and matched.
struct Member {
  std::string Bytes;     // the name as libarchive gives it
  std::string Spelling;  // its UTF-8 spelling, never empty
};

Member MemberOf(const Context& c, archive_entry* e, size_t number) {
  Member m;
  const char* name = c.Api->archive_entry_pathname(e);
  if (name != nullptr) m.Bytes = name;
  // Bytes that read neither as UTF-8 nor as Shift_JIS may be a name whose characters
  // libarchive knew and narrowed to the C locale: in zonpel.exe, which keeps that locale, a
  // 7z's or a UTF-8 zip's "café" comes as Latin-1 bytes, and its UTF-16 form is the true one.
  // Where the bytes are the stored ones, the UTF-8 locale of the reading gives no such form.
  // The spelling is that of Utf8Spelling, from the checks made here.
  const bool utf8 = IsUtf8(m.Bytes);
  if (m.Bytes.empty() || (!utf8 && !ShiftJisToUtf8(m.Bytes, m.Spelling))) {
    const wchar_t* wide = c.Api->archive_entry_pathname_w(e);
    if (wide != nullptr && *wide != L'\0') m.Bytes = WideToUtf8(wide);
    m.Spelling = m.Bytes;
  } else if (utf8) {
    m.Spelling = m.Bytes;
  }
  if (m.Spelling.empty()) m.Spelling = "(member " + std::to_string(number) + ", without a name)";
  return m;
}

// A plain file, not a directory, link or device, and not a second name of a file before.
bool IsRegularMember(const Context& c, archive_entry* e) {
  return c.Api->archive_entry_filetype(e) == AE_IFREG &&
         c.Api->archive_entry_hardlink(e) == nullptr;
}

// Formats that unpack a member they read past (solid archives): its size counts.
bool UnpacksWhatItPasses(const Context& c, archive* a) {
  const int format = c.Api->archive_format(a) & ARCHIVE_FORMAT_BASE_MASK;
  return format == ARCHIVE_FORMAT_7ZIP || format == ARCHIVE_FORMAT_RAR ||
         format == ARCHIVE_FORMAT_RAR_V5;
}

// The unpacking of one source, level by level.
class Unpacking {
 public:
  explicit Unpacking(Context& c) : c_(c) {}

  ArchiveResult Run(ByteSource& source, const Kind& first) {
    ByteSource* current = &source;
    const Kind* kind = &first;
    const char* member = c_.Request->Member;
    for (int depth = 0;; ++depth) {
      levels_.push_back(std::make_unique<Level>(c_, *current, *kind));
      Level& level = *levels_.back();
      std::string reason;
      if (!level.Open(reason)) {
        if (kind->What == Layer::SelfExtracting) return Bottom(depth, member);
        return Refused(reason);
      }
      Choice choice = Choose(level, member);
      if (choice.NoArchive) return Bottom(depth, member);
      if (choice.Refused.What == Unpacked::Refused) return std::move(choice.Refused);
      archive_entry* e = choice.Entry;
      if (choice.Named && !choice.ByNumber) {
        named_.push_back({levels_.size() - 1, std::move(choice.Before), member});
      }
      if (choice.Named) member = nullptr;
      if (kind->What != Layer::Stream && member != nullptr) {
        passedDown_ = levels_.size() - 1;  // its one file, which did not match
        passedDownName_ = choice.Name;
      }
      if (kind->What != Layer::Stream && member == nullptr && !choice.Named && !choice.Only) {
        unconfirmed_.push_back({levels_.size() - 1, choice.Name});
      }
      if (c_.Api->archive_entry_is_encrypted(e)) {
        return Refused(Piece(N_("member {0} is encrypted, and zonpel reads no encrypted members"),
                             {Arg::Own(choice.Name.c_str())}));
      }
      const uint64_t declared = c_.Api->archive_entry_size_is_set(e)
                                    ? static_cast<uint64_t>(c_.Api->archive_entry_size(e))
                                    : MemberStream::kUnknown;
      const std::string what =
          kind->What == Layer::Stream
              ? TheKind(level.Name())
              : Piece(N_("member {0} of the {1}"),
                      {Arg::Own(choice.Name.c_str()), Arg::Own(Tr(level.Name()))});
      streams_.push_back(std::make_unique<MemberStream>(level, what, declared));
      MemberStream& stream = *streams_.back();
      const Kind* inner = PackedKind(stream);
      if (!c_.Failure.empty()) return Refused(c_.Failure);
      if (inner == nullptr) return Copied(stream, member);
      // A program at the bottom may be the image it looks like.
      if (depth + 1 >= kMaxLevels) {
        if (inner->What == Layer::SelfExtracting) return Copied(stream, member);
        // The values go as they are: the reason is shown escaped as a whole.
        return Refused(Piece(N_("cannot read {0}: it holds a {1} at level {2}, and zonpel "
                                "unpacks {3} levels at most"),
                             {Arg::Own(what.c_str()), Arg::Own(Tr(inner->Name)),
                              Arg::Number(depth + 2), Arg::Number(kMaxLevels)}));
      }
      current = &stream;
      kind = inner;
    }
  }

 private:
  struct Choice {
    archive_entry* Entry = nullptr;
    std::string Name;                 // the entry's UTF-8 spelling
    bool Named = false;               // picked by the member's name
    bool Only = false;                // the level's one file, found by reading all its headers
    bool NoArchive = false;           // the level holds no archive after all (a program, not one)
    bool ByNumber = false;            // picked as NAME#N among members of one name
    std::vector<std::string> Before;  // Named: the level's files up to the one picked
    ArchiveResult Refused;            // What Refused: no entry
  };

  // The level at depth holds no archive after all: at the first level the file is not
  // packed; deeper, the stream above is the image.
  ArchiveResult Bottom(int depth, const char* member) {
    levels_.pop_back();
    if (depth == 0) {
      if (member == nullptr) return {};
      return Refused(std::string(c_.Request->MemberVariable) +
                     " names a member, but the image is not an archive");
    }
    return Copied(*streams_.back(), member);
  }

  Choice Refuse(std::string reason) {
    Choice choice;
    choice.Refused = Refused(std::move(reason));
    return choice;
  }

  // The entry of level that is read on: a stream's one entry; the archive's file that
  // member names; without member, its first file; or its one file, in which member is then
  // looked for.
  Choice Choose(Level& level, const char* member) {
    const Layer layer = level.KindOf().What;
    Choice choice;
    const uint64_t unpackedBefore = c_.Unpacked;
    const MemberPick pick = member != nullptr ? PickOf(member) : MemberPick{};
    size_t sameName = 0;  // members named pick.Name so far
    int picked = 0;       // the header of the one that pick.Ordinal counts to
    std::string pickedName;
    int r = level.Next(&choice.Entry);
    if (layer == Layer::SelfExtracting && r != ARCHIVE_OK && r != ARCHIVE_WARN) {
      choice.NoArchive = true;
      return choice;
    }
    if (layer == Layer::Stream) {
      if (r != ARCHIVE_OK) return Refuse(level.Why());
      lastStream_ = level.Name();
      return choice;
    }
    std::vector<std::string> names;
    for (; r != ARCHIVE_EOF; r = level.Next(&choice.Entry)) {
      if (r != ARCHIVE_OK && r != ARCHIVE_WARN && c_.Failure.empty() && level.LzhNamesInUtf8()) {
        // A name that is no Shift_JIS: the LZH archive is read again, its names as UTF-8.
        std::string reason;
        if (!level.Open(reason)) return Refuse(reason);
        names.clear();
        sameName = 0;
        picked = 0;
        c_.Unpacked = unpackedBefore;
        r = level.Next(&choice.Entry);
        if (r == ARCHIVE_EOF) break;
      }
      if (r != ARCHIVE_OK && r != ARCHIVE_WARN) return Refuse(level.Why());
      archive_entry* e = choice.Entry;
      if (!IsRegularMember(c_, e)) continue;
      Member m = MemberOf(c_, e, names.size() + 1);
      names.push_back(m.Spelling);
      if (member == nullptr || NamesMember(member, m.Bytes, m.Spelling)) {
        // A fault in the header of the member read is a fault of the member.
        if (r == ARCHIVE_WARN) return Refuse(level.Why());
        choice.Name = m.Spelling;
        choice.Named = member != nullptr;
        if (choice.Named) choice.Before = std::move(names);
        return choice;
      }
      if (pick.Ordinal != 0 && NamesMember(pick.Name, m.Bytes, m.Spelling) &&
          ++sameName == pick.Ordinal) {
        picked = level.Entries();
        pickedName = m.Spelling + "#" + std::to_string(pick.Ordinal);
      }
      if (UnpacksWhatItPasses(c_, level.Reader()) && c_.Api->archive_entry_size_is_set(e)) {
        c_.Unpacked += static_cast<uint64_t>(c_.Api->archive_entry_size(e));
        if (c_.Unpacked > c_.Request->UnpackLimit) {
          return Refuse(MoreThanUnpacked(TheKind(level.Name()), c_.Request->UnpackLimit));
        }
      }
    }
    if (!c_.Failure.empty()) return Refuse(c_.Failure);
    if (picked != 0) {
      // No member has the whole word for its name: NAME#N is the Nth member named NAME.
      std::string reason;
      if (!level.Reach(picked, &choice.Entry, reason)) return Refuse(reason);
      choice.Name = pickedName;
      choice.Named = true;
      choice.ByNumber = true;
      return choice;
    }
    const std::string kind = TheKind(level.Name());
    if (names.empty()) return Refuse(Piece(N_("{0} holds no file"), {Arg::Own(kind.c_str())}));
    if (names.size() > 1) {
      choice = Refuse(Piece(N_("{0} holds no file named by {1}; it holds:"),
                            {Arg::Own(kind.c_str()), Arg::Own(c_.Request->MemberVariable)}));
      choice.Refused.Members = ListedNames(names);
      return choice;
    }
    // The one file of this level: the member is looked for inside it.
    std::string reason;
    if (!level.Open(reason)) return Refuse(reason);
    while ((r = level.Next(&choice.Entry)) == ARCHIVE_OK || r == ARCHIVE_WARN) {
      if (IsRegularMember(c_, choice.Entry)) break;
    }
    if (r != ARCHIVE_OK) return Refuse(level.Why());
    choice.Name = names.front();
    choice.Only = true;
    return choice;
  }

  // Copies the stream, the image, into a new file of the host's, then makes sure that
  // each archive whose first file was taken holds no other.
  ArchiveResult Copied(MemberStream& stream, const char* member) {
    if (member != nullptr) {
      // No level took the name.
      if (passedDown_ < levels_.size()) {
        ArchiveResult r = Refused(Piece(N_("{0} holds no file named by {1}; it holds:"),
                                        {Arg::Own(TheKind(levels_[passedDown_]->Name()).c_str()),
                                         Arg::Own(c_.Request->MemberVariable)}));
        r.Members = {passedDownName_};
        return r;
      }
      return Refused(
          Piece(N_("{0} names a member, but {1} holds one file without a name"),
                {Arg::Own(c_.Request->MemberVariable),
                 Arg::Own(TheKind(lastStream_ != nullptr ? lastStream_ : N_("archive")).c_str())}));
    }
    const uint64_t limit = c_.Request->Limit;
    if (stream.Declared() != MemberStream::kUnknown && stream.Declared() > limit) {
      return Refused(CopyFailure(CopyFault::MemberTooLarge, stream.What(), "", limit));
    }
    std::string reason;
    std::unique_ptr<ImageCopy> copy = c_.Host->NewImageCopy(reason);
    if (!copy) return Refused(reason);
    // What the stream delivered already (its first bytes, read to judge them) comes
    // first, then the rest as it is unpacked.
    std::array<uint8_t, kReadBlock> buffer;
    uint64_t end = 0;
    while (end < stream.Delivered()) {
      const uint64_t left = stream.Delivered() - end;
      ByteRead got = stream.ReadAt(end, buffer.data(), left < buffer.size() ? left : buffer.size());
      if (got.Error != 0 || got.Got == 0) return Refused(Failure());
      if (end + got.Got > limit) return TooLarge(stream);
      if (!copy->Write(end, buffer.data(), got.Got)) {
        return Refused(CopyFailed(copy->Reason(), stream));
      }
      end += got.Got;
    }
    stream.StopKeeping();
    const uint8_t* data = nullptr;
    size_t size = 0;
    uint64_t offset = 0;
    while (stream.Next(data, size, offset)) {
      if (offset > limit || size > limit - offset) return TooLarge(stream);
      if (size == 0) continue;
      if (!copy->Write(offset, data, size)) return Refused(CopyFailed(copy->Reason(), stream));
      end = offset + size;
    }
    if (!c_.Failure.empty()) return Refused(c_.Failure);
    uint64_t total = stream.Delivered();
    // A sparse member ends in a hole.
    if (stream.Declared() != MemberStream::kUnknown && stream.Declared() > total) {
      total = stream.Declared();
    }
    if (total > limit) return TooLarge(stream);
    std::unique_ptr<ByteSource> image = copy->Finish(total);
    if (!image) return Refused(CopyFailed(copy->Reason(), stream));
    ArchiveResult more = Confirmed();
    if (more.What == Unpacked::Refused) return more;
    more = NamedOnce();
    if (more.What == Unpacked::Refused) return more;
    // The streams that the image was read through, each to its end, deepest first, so that
    // the image's bytes are covered by every check there is (the CRC of a gzip stream around
    // a tar, of a zip member around a .gz).
    for (size_t i = streams_.size() - 1; i-- > 0;) {
      if (!streams_[i]->ReadToEnd()) return Refused(Failure());
    }
    ArchiveResult r;
    r.What = Unpacked::Copied;
    r.Image = std::move(image);
    for (const auto& level : streams_) r.Layers.push_back(level->What());
    return r;
  }

  // Why the copy of what the stream holds failed: "cannot write the temporary copy (...) of
  // the gzip stream".
  static std::string CopyFailed(const std::string& why, const MemberStream& stream) {
    // TRANSLATORS: between why a temporary copy failed and what it was a copy of.
    return why + Tr(N_(" of ")) + stream.What();
  }

  std::string Failure() const {
    return c_.Failure.empty() ? std::string(Tr(N_("cannot read the archive"))) : c_.Failure;
  }

  ArchiveResult TooLarge(const MemberStream& stream) const {
    return Refused(CopyFailure(CopyFault::MemberCopyRemoved, stream.What(), "", c_.Request->Limit));
  }

  // Each archive whose first file was taken, with no name asked for, must hold no other.
  ArchiveResult Confirmed() {
    for (const auto& [index, first] : unconfirmed_) {
      Level& level = *levels_[index];
      std::vector<std::string> names = {first};
      archive_entry* e = nullptr;
      int r;
      while ((r = level.Next(&e)) == ARCHIVE_OK || r == ARCHIVE_WARN) {
        if (IsRegularMember(c_, e)) names.push_back(MemberOf(c_, e, names.size() + 1).Spelling);
      }
      if (names.size() == 1) continue;
      ArchiveResult refused =
          Refused(Piece(N_("{0} holds {1} files; {2} picks one:"),
                        {Arg::Own(TheKind(level.Name()).c_str()), Arg::Number(names.size()),
                         Arg::Own(c_.Request->MemberVariable)}));
      refused.Members = ListedNames(names);
      return refused;
    }
    return {};
  }

  // Each archive whose file was picked by its name must hold no other of that name: which
  // one the user means is theirs to say, by its number.
  ArchiveResult NamedOnce() {
    for (Named& named : named_) {
      Level& level = *levels_[named.Level];
      std::vector<std::string>& names = named.Names;
      const size_t picked = names.size() - 1;
      size_t same = 1;
      archive_entry* e = nullptr;
      int r;
      while ((r = level.Next(&e)) == ARCHIVE_OK || r == ARCHIVE_WARN) {
        if (!IsRegularMember(c_, e)) continue;
        Member m = MemberOf(c_, e, names.size() + 1);
        if (NamesMember(named.Wanted, m.Bytes, m.Spelling)) ++same;
        names.push_back(m.Spelling);
      }
      if (same == 1) continue;
      const std::string variable = c_.Request->MemberVariable;
      ArchiveResult refused = Refused(
          Piece(N_("the {0} holds {1} files named {2}; {3}={2}#2 picks the second of them, and "
                   "so on; it holds:"),
                {Arg::Own(Tr(level.Name())), Arg::Number(same), Arg::Own(names[picked].c_str()),
                 Arg::Own(variable.c_str())}));
      refused.Members = ListedNames(names);
      return refused;
    }
    return {};
  }

  Context& c_;
  std::vector<std::unique_ptr<Level>> levels_;
  std::vector<std::unique_ptr<MemberStream>> streams_;
  // Archive levels whose first file was taken, and its name.
  std::vector<std::pair<size_t, std::string>> unconfirmed_;
  // Archive levels whose file was picked by its whole name: the files up to it, and the
  // name asked for.
  struct Named {
    size_t Level;
    std::vector<std::string> Names;
    const char* Wanted;
  };
  std::vector<Named> named_;
  size_t passedDown_ = ~size_t{0};  // the last archive level that passed the member down
  std::string passedDownName_;
  const char* lastStream_ = nullptr;
};

}  // namespace

ArchiveResult UnpackArchive(ByteSource& source, const ArchiveRequest& request, ArchiveHost& host) {
  Context c;
  c.Host = &host;
  c.Request = &request;
  // Judging the first bytes needs no library: a plain image never loads it.
  const Kind* kind = PackedKind(source);
  if (kind == nullptr) {
    if (request.Member == nullptr) return {};
    return Refused(std::string(request.MemberVariable) +
                   " names a member, but the image is not an archive");
  }
  std::string reason;
  c.Api = host.ArchiveFunctions(reason);
  if (c.Api == nullptr) {
    // Without libarchive a program cannot be told from a self-extracting archive: it is
    // taken as the image it may be.
    if (kind->What == Layer::SelfExtracting && request.Member == nullptr) return {};
    return Refused(reason);
  }
  host.NamesInUtf8(true);
  Unpacking unpacking(c);
  ArchiveResult result = unpacking.Run(source, *kind);
  host.NamesInUtf8(false);
  return result;
}

}  // namespace zonpel
