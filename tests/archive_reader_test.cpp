// The archive reader over memory: archives made by real tools, each damaged one byte at a
// time, give the image's exact bytes or no image; warnings of libarchive's end the copy;
// member names are matched by any of their spellings; the bound on what is unpacked holds.
// Memory byte sources and a memory copy stand in for the host's files; libarchive is the
// installed one, loaded as zonpel loads it, and wrapped where a test puts a fault into it.
#include "archives/archive_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "archives/member_names.h"
#include "host_linux/unpack.h"
#include "test_support.h"

namespace zonpel::testing {
namespace {

// The copy of the image in memory, read back as a memory byte source.
class MemoryCopy : public ImageCopy {
 public:
  explicit MemoryCopy(std::vector<uint8_t>& bytes) : bytes_(bytes) {}
  bool Write(uint64_t offset, const uint8_t* data, size_t size) override {
    if (bytes_.size() < offset + size) bytes_.resize(static_cast<size_t>(offset + size));
    std::memcpy(bytes_.data() + offset, data, size);
    return true;
  }
  std::unique_ptr<ByteSource> Finish(uint64_t size) override {
    bytes_.resize(static_cast<size_t>(size));
    return std::make_unique<MemoryByteSource>(bytes_.data(), bytes_.size());
  }
  std::string Reason() const override { return ""; }

 private:
  std::vector<uint8_t>& bytes_;
};

// The installed libarchive, through a table that a test may change, and copies in memory.
class MemoryHost : public ArchiveHost {
 public:
  MemoryHost() {
    std::string reason;
    const ArchiveLibrary* real = linux_.ArchiveFunctions(reason);
    EXPECT_NE(real, nullptr) << reason;
    if (real != nullptr) library = *real;
  }
  const ArchiveLibrary* ArchiveFunctions(std::string&) override { return &library; }
  std::unique_ptr<ImageCopy> NewImageCopy(std::string&) override {
    ++copies;
    copy.clear();
    return std::make_unique<MemoryCopy>(copy);
  }
  void NamesInUtf8(bool on) override { linux_.NamesInUtf8(on); }

  ArchiveLibrary library;
  std::vector<uint8_t> copy;  // the last copy made
  int copies = 0;

 private:
  LinuxArchiveHost linux_{"/nonexistent"};
};

ArchiveResult Unpack(MemoryHost& host, const std::vector<uint8_t>& bytes,
                     const char* member = nullptr, uint64_t unpackLimit = kMaxUnpackedBytes) {
  ArchiveRequest request;
  request.Member = member;
  request.MemberVariable = "ZONPEL_MEMBER_A";
  request.Limit = 8 << 20;
  request.UnpackLimit = unpackLimit;
  MemoryByteSource source(bytes.data(), bytes.size());
  return UnpackArchive(source, request, host);
}

std::vector<uint8_t> Fixture(const std::string& name) { return ReadWholeFile(FixturePath(name)); }

struct Packed {
  const char* file;    // under fixtures/
  const char* plain;   // the image it holds
  const char* member;  // ZONPEL_MEMBER_A, or nullptr
};

// Archives from real tools: stored and compressed members, one and two levels.
const Packed kPacked[] = {
    {"archives/stored.zip", "archives/disk160.img", nullptr},
    {"archives/floppy144.d88.zip", "floppy144.d88", nullptr},
    {"archives/floppy144.fdi.7z", "floppy144.fdi", nullptr},
    {"archives/jlha.lzh", "archives/disk160.img", nullptr},
    {"archives/stored.lzh", "archives/disk160.img", nullptr},
    {"archives/floppy144.img.gz", "floppy144.img", nullptr},
    {"archives/floppy144.img.bz2", "floppy144.img", nullptr},
    {"archives/floppy144.img.xz", "floppy144.img", nullptr},
    {"archives/floppy144.img.zst", "floppy144.img", nullptr},
    {"archives/disk160.tar.xz", "archives/disk160.img", nullptr},
    {"archives/two.tar.gz", "floppy720.img", "floppy720.img"},
    {"archives/nested.zip", "floppy144.img", nullptr},
    {"archives/nested-two.zip", "floppy720.img", "floppy720.img"},
    {"archives/floppy144.img.gz.gz", "floppy144.img", nullptr},
};

TEST(ArchiveReader, ArchivesFromRealToolsGiveTheirImageExactly) {
  for (const Packed& p : kPacked) {
    MemoryHost host;
    ArchiveResult r = Unpack(host, Fixture(p.file), p.member);
    ASSERT_EQ(r.What, Unpacked::Copied) << p.file << ": " << r.Reason;
    EXPECT_TRUE(host.copy == Fixture(p.plain)) << p.file;
    EXPECT_EQ(host.copies, 1) << p.file;  // nested levels too: only the image is copied
    EXPECT_EQ(r.Image->Size(), host.copy.size()) << p.file;
  }
}

// Each archive with one byte changed at 40 places spread over it, the last bytes (a
// trailer's CRC and size) among them: the image exactly as it was, or no image and a reason.
// Never other bytes.
TEST(ArchiveReader, AnArchiveDamagedOneByteAtATimeGivesItsImageOrNone) {
  for (const Packed& p : kPacked) {
    const std::vector<uint8_t> good = Fixture(p.file);
    const std::vector<uint8_t> plain = Fixture(p.plain);
    std::vector<size_t> places;
    for (size_t i = 1; i <= 36; ++i) places.push_back(good.size() * i / 37);
    for (size_t back : {1, 3, 5, 8}) places.push_back(good.size() - back);
    size_t refused = 0;
    for (size_t at : places) {
      std::vector<uint8_t> bad = good;
      bad[at] ^= 0x5A;
      MemoryHost host;
      ArchiveResult r = Unpack(host, bad, p.member);
      const std::string what = std::string(p.file) + " at " + std::to_string(at);
      if (r.What == Unpacked::Copied) {
        EXPECT_TRUE(host.copy == plain) << what << ": other bytes, taken as the image";
      } else {
        EXPECT_EQ(r.What, Unpacked::Refused) << what;
        EXPECT_FALSE(r.Reason.empty()) << what;
        EXPECT_FALSE(r.Image) << what;
        ++refused;
      }
    }
    // Most places hold data or its checks.
    EXPECT_GE(refused, places.size() / 2) << p.file;
  }
}

TEST(ArchiveReader, ZerosAfterAGzipStreamArePaddingAnythingElseIsDamage) {
  const std::vector<uint8_t> gz = Fixture("archives/floppy144.img.gz");
  struct Case {
    std::vector<uint8_t> after;
    bool image;
  };
  const Case cases[] = {
      {std::vector<uint8_t>(1024, 0), true},
      {std::vector<uint8_t>(70000, 0), true},  // more than one read of the source
      {{0, 0, 0, 1}, false},
      {{'x'}, false},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = gz;
    bytes.insert(bytes.end(), c.after.begin(), c.after.end());
    MemoryHost host;
    ArchiveResult r = Unpack(host, bytes);
    EXPECT_EQ(r.What, c.image ? Unpacked::Copied : Unpacked::Refused) << c.after.size();
    if (c.image) {
      EXPECT_TRUE(host.copy == Fixture("floppy144.img"));
    } else {
      EXPECT_NE(
          r.Reason.find("cannot read the gzip stream: bytes that are not zeros follow its end"),
          std::string::npos)
          << r.Reason;
    }
  }
}

// bytes as a gzip stream of stored deflate blocks, with a sound trailer.
std::vector<uint8_t> GzipStored(const std::vector<uint8_t>& bytes) {
  std::vector<uint8_t> gz = {0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 0, 3};
  for (size_t at = 0; at < bytes.size(); at += 65535) {
    const size_t n = bytes.size() - at < 65535 ? bytes.size() - at : 65535;
    gz.push_back(at + n == bytes.size() ? 1 : 0);
    for (size_t v : {n, ~n}) {
      gz.push_back(static_cast<uint8_t>(v));
      gz.push_back(static_cast<uint8_t>(v >> 8));
    }
    gz.insert(gz.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
              bytes.begin() + static_cast<std::ptrdiff_t>(at + n));
  }
  uint32_t crc = 0xFFFFFFFF;
  for (uint8_t b : bytes) {
    crc ^= b;
    for (int k = 0; k < 8; ++k) crc = (crc & 1) != 0 ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
  }
  for (uint32_t v : {~crc, static_cast<uint32_t>(bytes.size())}) {
    for (int k = 0; k < 4; ++k) gz.push_back(static_cast<uint8_t>(v >> (8 * k)));
  }
  return gz;
}

// The inner stream of a .gz inside a .gz is checked against its own CRC and size: the outer
// stream is sound and holds an inner one whose trailer may be changed.
TEST(ArchiveReader, EveryGzipLevelIsCheckedAgainstItsOwnTrailer) {
  const std::vector<uint8_t> inner = Fixture("archives/floppy144.img.gz");
  struct Case {
    size_t back;  // the byte changed, counted from the end; 0: none
    bool image;
  };
  const Case cases[] = {{0, true}, {1, false}, {5, false}};  // none, the size, the CRC
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = inner;
    if (c.back != 0) bytes[bytes.size() - c.back] ^= 0x01;
    MemoryHost host;
    ArchiveResult r = Unpack(host, GzipStored(bytes));
    ASSERT_EQ(r.What, c.image ? Unpacked::Copied : Unpacked::Refused) << c.back;
    if (c.image) {
      EXPECT_TRUE(host.copy == Fixture("floppy144.img"));
    } else {
      EXPECT_NE(r.Reason.find("cannot read the gzip stream: its data does not match its CRC and "
                              "size"),
                std::string::npos)
          << r.Reason;
    }
  }
}

// A byte changed in a stored block of a gzip stream around a tar is seen by the stream's CRC
// alone, at its end, past the image: the stream is read to its end before the image is taken.
TEST(ArchiveReader, TheStreamsAroundTheImageAreReadToTheirEnd) {
  // The tar with 1 MiB of zeros after its end, which tar readers never reach.
  std::vector<uint8_t> tar = Fixture("archives/disk160.tar");
  tar.resize(tar.size() + (1 << 20), 0);
  struct Case {
    size_t at;  // the byte changed in the tar, 0: none
    bool image;
  };
  const Case cases[] = {{0, true}, {1024 + 40000, false}, {tar.size() - 100, false}};
  for (const Case& c : cases) {
    std::vector<uint8_t> gz = GzipStored(tar);
    // The stored blocks' payload starts 10 + 5 bytes in, with 5 more every 65535 bytes.
    if (c.at != 0) gz[10 + 5 * (c.at / 65535 + 1) + c.at] ^= 0x01;
    MemoryHost host;
    ArchiveResult r = Unpack(host, gz);
    EXPECT_EQ(r.What, c.image ? Unpacked::Copied : Unpacked::Refused) << c.at << ": " << r.Reason;
    if (c.image) {
      EXPECT_TRUE(host.copy == Fixture("archives/disk160.img"));
    }
  }
}

// libarchive with a fault put into it: a warning on a block of the member's data or on its
// header ends the copy, with libarchive's words in the reason.
const ArchiveLibrary* gReal = nullptr;
int gBlocksBeforeWarning = 0;

int WarningDataBlock(archive* a, const void** block, size_t* size, la_int64_t* offset) {
  int r = gReal->archive_read_data_block(a, block, size, offset);
  if (r == ARCHIVE_OK && --gBlocksBeforeWarning == 0) {
    gReal->archive_set_error(a, 84, "%s", "fake warning of a block");
    return ARCHIVE_WARN;
  }
  return r;
}

int WarningHeader(archive* a, archive_entry** entry) {
  int r = gReal->archive_read_next_header(a, entry);
  if (r != ARCHIVE_OK) return r;
  gReal->archive_set_error(a, 84, "%s", "fake warning of a header");
  return ARCHIVE_WARN;
}

TEST(ArchiveReader, AWarningOfLibarchiveEndsTheCopyWithItsWords) {
  struct Case {
    const char* file;
    bool header;  // the warning on the header, else on a block of data
    int block;    // which block
    const char* words;
  };
  const Case cases[] = {
      {"archives/floppy144.d88.zip", false, 1, "fake warning of a block"},
      {"archives/floppy144.d88.zip", false, 3, "fake warning of a block"},
      {"archives/floppy144.img.xz", false, 2, "fake warning of a block"},
      {"archives/floppy144.fdi.7z", true, 0, "fake warning of a header"},
      {"archives/jlha.lzh", true, 0, "fake warning of a header"},
  };
  for (const Case& c : cases) {
    MemoryHost host;
    ArchiveLibrary real = host.library;
    gReal = &real;
    gBlocksBeforeWarning = c.block;
    if (c.header) {
      host.library.archive_read_next_header = WarningHeader;
    } else {
      host.library.archive_read_data_block = WarningDataBlock;
    }
    ArchiveResult r = Unpack(host, Fixture(c.file));
    EXPECT_EQ(r.What, Unpacked::Refused) << c.file << " " << c.block;
    EXPECT_NE(r.Reason.find(std::string(": ") + c.words), std::string::npos) << r.Reason;
    gReal = nullptr;
  }
}

const char* EmptyName(archive_entry*) { return ""; }
const char* NoName(archive_entry*) { return nullptr; }
const wchar_t* NoWideName(archive_entry*) { return nullptr; }

// A name that libarchive gives empty, or only as wide characters, is still listed.
TEST(ArchiveReader, AMemberIsNeverListedWithoutAName) {
  struct Case {
    decltype(&::archive_entry_pathname) name;
    decltype(&::archive_entry_pathname_w) wide;
    std::vector<std::string> members;
  };
  const Case cases[] = {
      {EmptyName, NoWideName, {"(member 1, without a name)", "(member 2, without a name)"}},
      {NoName, nullptr, {"floppy144.img", "floppy720.img"}},  // the wide name
  };
  for (const Case& c : cases) {
    MemoryHost host;
    host.library.archive_entry_pathname = c.name;
    if (c.wide != nullptr) host.library.archive_entry_pathname_w = c.wide;
    ArchiveResult r = Unpack(host, Fixture("archives/two.zip"));
    EXPECT_EQ(r.What, Unpacked::Refused);
    EXPECT_EQ(r.Members, c.members);
  }
}

TEST(ArchiveReader, MembersAreMatchedByEverySpellingOfTheirName) {
  // "ディスク.IMG" in UTF-8 and in Shift_JIS; "SJISデ.IMG" likewise.
  const std::string diskUtf8 = "\xE3\x83\x87\xE3\x82\xA3\xE3\x82\xB9\xE3\x82\xAF.IMG";
  const std::string diskSjis = "\x83\x66\x83\x42\x83\x58\x83\x4E.IMG";
  const std::string sjisUtf8 = "SJIS\xE3\x83\x87.IMG";
  const std::string sjisRaw = "SJIS\x83\x66.IMG";
  struct Case {
    const char* file;
    std::string member;
    const char* plain;  // nullptr: no such member
  };
  const Case cases[] = {
      {"archives/names.zip", diskUtf8, "archives/disk160.img"},
      {"archives/names.zip", "./" + diskUtf8, "archives/disk160.img"},
      {"archives/names.zip", diskSjis, "archives/disk160.img"},
      {"archives/names.zip", sjisUtf8, "archives/disk160.img"},
      {"archives/names.zip", sjisRaw, "archives/disk160.img"},
      {"archives/names.zip", "SJIS.IMG", nullptr},
      {"archives/names.7z", diskUtf8, "archives/disk160.img"},
      {"archives/names.7z", diskSjis, "archives/disk160.img"},
      {"archives/names.7z", "DISK.IMG", "floppy720.img"},
      {"archives/jlha.lzh", diskUtf8, "archives/disk160.img"},
      {"archives/jlha.lzh", diskSjis, "archives/disk160.img"},
      {"archives/utf8.lzh", diskUtf8, "archives/disk160.img"},
      {"archives/utf8.lzh", diskSjis, "archives/disk160.img"},
      {"archives/two.lzh", diskUtf8, "archives/disk160.img"},
      {"archives/two.lzh", "DISK.IMG", "archives/disk160.img"},
  };
  for (const Case& c : cases) {
    MemoryHost host;
    ArchiveResult r = Unpack(host, Fixture(c.file), c.member.c_str());
    if (c.plain != nullptr) {
      ASSERT_EQ(r.What, Unpacked::Copied) << c.file << " " << c.member << ": " << r.Reason;
      EXPECT_TRUE(host.copy == Fixture(c.plain)) << c.file << " " << c.member;
    } else {
      EXPECT_EQ(r.What, Unpacked::Refused) << c.file << " " << c.member;
    }
  }
}

TEST(ArchiveReader, MembersAreListedByTheirUtf8SpellingNeverEmpty) {
  struct Case {
    const char* file;
    std::vector<std::string> members;
  };
  const Case cases[] = {
      {"archives/names.zip",
       {"SJIS\xE3\x83\x87.IMG", "\xE3\x83\x87\xE3\x82\xA3\xE3\x82\xB9\xE3\x82\xAF.IMG"}},
      {"archives/names.7z", {"DISK.IMG", "\xE3\x83\x87\xE3\x82\xA3\xE3\x82\xB9\xE3\x82\xAF.IMG"}},
      {"archives/two.lzh", {"DISK.IMG", "\xE3\x83\x87\xE3\x82\xA3\xE3\x82\xB9\xE3\x82\xAF.IMG"}},
      // The first level with more than one file is the one listed.
      {"archives/two.tar.gz", {"disk160.img", "floppy720.img"}},
      {"archives/nested-two.zip", {"disk160.img", "floppy720.img"}},
  };
  for (const Case& c : cases) {
    MemoryHost host;
    ArchiveResult r = Unpack(host, Fixture(c.file));
    EXPECT_EQ(r.What, Unpacked::Refused) << c.file;
    std::vector<std::string> members = r.Members;
    std::sort(members.begin(), members.end());
    EXPECT_EQ(members, c.members) << c.file;
  }
}

TEST(ArchiveReader, NameSpellings) {
  struct Case {
    std::string stored;
    std::string spelling;
  };
  const Case cases[] = {
      {"DISK.IMG", "DISK.IMG"},
      {"\xE3\x83\x87.IMG", "\xE3\x83\x87.IMG"},          // UTF-8 stays
      {"\x83\x66.IMG", "\xE3\x83\x87.IMG"},              // Shift_JIS デ
      {"\xB1\xB2.IMG", "\xEF\xBD\xB1\xEF\xBD\xB2.IMG"},  // half-width ｱｲ
      {"\x83", "\x83"},                                  // a lone lead byte
      {"\xFF\xFE", "\xFF\xFE"},                          // neither
      {"\xED\xA0\x80", "\xED\xA0\x80"},                  // a surrogate is no UTF-8
      {"\xE0\x80\x80", "\xE0\x80\x80"},                  // nor an overlong form
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8Spelling(c.stored), c.spelling) << c.stored;
  EXPECT_EQ(WideToUtf8(L"\u30C7\u30A3"), "\xE3\x83\x87\xE3\x82\xA3");
}

TEST(ArchiveReader, APickByNumberIsANameThenHashAndDigits) {
  struct Case {
    std::string wanted;
    std::string name;
    size_t ordinal;
  };
  const Case cases[] = {
      {"DISK.IMG#2", "DISK.IMG", 2},    {"DISK.IMG#12", "DISK.IMG", 12},
      {"A#B#3", "A#B", 3},              {"DISK.IMG", "", 0},
      {"DISK.IMG#", "", 0},             {"DISK.IMG#0", "", 0},
      {"DISK.IMG#2a", "", 0},           {"#2", "", 0},
      {"D#123456789", "D", 123456789},  {"D#1234567890", "", 0},
      {"DISK.IMG# 2", "", 0},
  };
  for (const Case& c : cases) {
    MemberPick pick = PickOf(c.wanted);
    EXPECT_EQ(pick.Name, c.name) << c.wanted;
    EXPECT_EQ(pick.Ordinal, c.ordinal) << c.wanted;
  }
}

TEST(ArchiveReader, NamesThatSeveralMembersShareAreListedWithTheirNumber) {
  const std::vector<std::string> stored = {"A.IMG", "B.IMG", "./A.IMG", "C.IMG", "A.IMG",
                                           "B.IMG"};
  const std::vector<std::string> listed = {"A.IMG#1", "B.IMG#1", "./A.IMG#2",
                                           "C.IMG",   "A.IMG#3", "B.IMG#2"};
  EXPECT_EQ(ListedNames(stored), listed);
  EXPECT_EQ(ListedNames({"A.IMG", "a.img"}), (std::vector<std::string>{"A.IMG", "a.img"}));
}

// Reading past members to reach the named one stops at the bound, as for a damaged archive.
TEST(ArchiveReader, ReadingPastMembersStopsAtTheBound) {
  struct Case {
    const char* file;
    const char* member;
    uint64_t limit;
    bool image;
  };
  const Case cases[] = {
      // Each level's unpacked bytes count: the tar (911360 bytes: disk160.img, then
      // floppy720.img, 737280 bytes) and floppy720.img read from it.
      {"archives/two.tar.gz", "floppy720.img", 2 << 20, true},
      {"archives/two.tar.gz", "floppy720.img", 500000, false},
      {"archives/names.7z", "DISK.IMG", 100000, false},
  };
  for (const Case& c : cases) {
    MemoryHost host;
    ArchiveResult r = Unpack(host, Fixture(c.file), c.member, c.limit);
    EXPECT_EQ(r.What, c.image ? Unpacked::Copied : Unpacked::Refused)
        << c.file << " " << c.limit << ": " << r.Reason;
    if (!c.image) {
      EXPECT_NE(r.Reason.find("unpacked, as only a damaged archive would"), std::string::npos)
          << r.Reason;
    }
  }
}

}  // namespace
}  // namespace zonpel::testing
