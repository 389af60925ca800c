// The drive table through a fake host: the current drive's letter in either case, the -F
// rule by a file's identity (never its path), a block device among a disk's devices, a
// failing read and its reason with the host's words, and each refusal in one line of the
// same words whatever the host.
#include "drives/drive_table.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "fake_drive_host.h"
#include "test_support.h"

namespace zonpel::testing {
namespace {

const std::vector<uint8_t>& Floppy() {
  static const std::vector<uint8_t> bytes = ReadWholeFile(SourcePath("samples/floppy.img"));
  return bytes;
}

FakeFile ImageFile(uint64_t volume, uint64_t index) {
  FakeFile f;
  f.Identity = {true, volume, index};
  f.Bytes = Floppy();
  return f;
}

TEST(DriveTable, TheCurrentDriveIsALetterInEitherCase) {
  ASSERT_FALSE(Floppy().empty());
  const struct {
    const char* value;  // nullptr: unset
    char drive;
  } cases[] = {
      {"c", 'C'}, {"C", 'C'},     {"c:", 'C'}, {"C:", 'C'}, {"z", 'Z'},    {"Z:", 'Z'},
      {"a", 'A'}, {nullptr, 'A'}, {"", 'A'},   {"cc", 'A'}, {"c:\\", 'A'}, {"3", 'A'},
      {"@", 'A'}, {"[", 'A'},     {"`", 'A'},  {"{", 'A'},  {":", 'A'},
  };
  for (const auto& c : cases) {
    const std::string what = c.value == nullptr ? "unset" : c.value;
    FakeHostState state;
    state.Files["/floppy.img"] = ImageFile(1, 1);
    std::map<std::string, std::string> env = {
        {std::string("ZONPEL_DRIVE_") + c.drive, "/floppy.img"}};
    if (c.value != nullptr) env["ZONPEL_CURRENT_DRIVE"] = c.value;
    auto drives = FakeDrives(state, env);
    DriveSpace space = drives->QueryDriveSpace(0);
    EXPECT_EQ(space.BytesPerSector, 512) << what;
    // Every other drive is unset: the refusal of drive number 0 names the current drive.
    FakeHostState other;
    std::map<std::string, std::string> none;
    if (c.value != nullptr) none["ZONPEL_CURRENT_DRIVE"] = c.value;
    auto empty = FakeDrives(other, none);
    EXPECT_EQ(empty->QueryDriveSpace(0).SectorsPerCluster, kNoSuchDrive) << what;
    empty->ExplainRefusal(0, Refusal::NoSuchDrive, 0);
    const std::string letter(1, c.drive);
    EXPECT_EQ(other.Said, std::vector<std::string>{"zonpel: " + letter + ": ZONPEL_DRIVE_" +
                                                   letter + " is not set"})
        << what;
  }
}

// Drive A an image file, B a partition of a disk (with a loop device's file behind it), C
// the real drive of its letter as Windows names it (a device, known by name only), D an
// image that is gone.
struct RuleDrives {
  FakeHostState state;
  std::map<std::string, std::string> env = {{"ZONPEL_DRIVE_A", "/images/a.img"},
                                            {"ZONPEL_DRIVE_B", "/dev/sdb1"},
                                            {"ZONPEL_DRIVE_D", "/images/gone.img"}};
  std::unique_ptr<DriveTable> drives;

  RuleDrives() {
    state.Files["/images/a.img"] = ImageFile(1, 7);
    FakeFile partition;
    partition.Kind = FileKind::BlockDevice;
    partition.Identity = {true, 5, 100};
    partition.DeviceNumber = 0x0811;
    state.Files["/dev/sdb1"] = partition;
    state.Behind.insert({0x0811, 42});
    FakeFile real;
    real.Kind = FileKind::BlockDevice;
    state.Files["//./C:"] = real;
    state.RealDrives['C'] = "//./C:";
    drives = FakeDrives(state, env);
  }
};

FileFacts Facts(FileKind kind, bool known, uint64_t volume, uint64_t index, uint64_t device = 0) {
  FileFacts facts;
  facts.Kind = kind;
  facts.Identity = {known, volume, index};
  facts.DeviceNumber = device;
  return facts;
}

TEST(DriveTable, TheOutputFileRuleGoesByIdentityNeverByPath) {
  RuleDrives t;
  const std::string kDisk = "a block device, and zonpel never writes onto a disk";
  const std::string kImageA = "the image of drive A:, which the dump would destroy";
  const std::string kImageB = "the image of drive B:, which the dump would destroy";
  const struct {
    const char* what;
    FileFacts file;
    std::string refusal;
  } cases[] = {
      {"drive A's file by any other name", Facts(FileKind::Regular, true, 1, 7), kImageA},
      {"the same index on another volume", Facts(FileKind::Regular, true, 2, 7), ""},
      {"another file of the same volume", Facts(FileKind::Regular, true, 1, 8), ""},
      {"numbers the host could not vouch for", Facts(FileKind::Regular, false, 1, 7), ""},
      {"the file behind drive B's device", Facts(FileKind::Regular, true, 3, 42), kImageB},
      {"a file beside it", Facts(FileKind::Regular, true, 3, 43), ""},
      {"drive B's partition itself", Facts(FileKind::BlockDevice, true, 5, 100, 0x0811), kDisk},
      {"the whole disk of drive B", Facts(FileKind::BlockDevice, true, 5, 101, 0x0810), kDisk},
      {"a device known by name only", Facts(FileKind::BlockDevice, false, 0, 0), kDisk},
      {"a character device", Facts(FileKind::CharacterDevice, true, 5, 3, 0x0103), ""},
      {"a FIFO", Facts(FileKind::Fifo, true, 1, 9), ""},
      {"a file yet to be made", FileFacts{}, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(t.drives->OutputFileRefusal(c.file), c.refusal) << c.what;
  }
  // Nothing was opened to find that out, and nothing said.
  EXPECT_EQ(t.state.Opens, 0);
  EXPECT_TRUE(t.state.Said.empty());
}

TEST(DriveTable, ABlockDeviceIsADrivesOwnByItsDeviceNumber) {
  RuleDrives t;
  EXPECT_EQ(t.drives->DriveOfFile(Facts(FileKind::BlockDevice, true, 5, 100, 0x0811)), 1);
  // Another name of the same device: another inode, the same device number.
  EXPECT_EQ(t.drives->DriveOfFile(Facts(FileKind::BlockDevice, true, 9, 555, 0x0811)), 1);
  EXPECT_EQ(t.drives->DriveOfFile(Facts(FileKind::BlockDevice, true, 5, 101, 0x0810)), -1);
  // A device whose number the host does not know is no drive's by a number of 0, though
  // drive C's device has none either.
  EXPECT_EQ(t.drives->DriveOfFile(Facts(FileKind::BlockDevice, false, 0, 0, 0)), -1);
  // A regular file is not behind a drive that is a file.
  EXPECT_EQ(t.drives->DriveOfFile(Facts(FileKind::Regular, true, 3, 42)), 1);
  EXPECT_EQ(t.drives->DriveOfFile(Facts(FileKind::Regular, true, 1, 7)), 0);
}

// One file seen through an overlay keeps its inode number, size and time, not its device.
TEST(DriveTable, AFileIsTheSameThroughAnOverlayByInodeSizeAndTime) {
  FileFacts lower = Facts(FileKind::Regular, true, 44, 6);
  lower.Size = 1474560;
  lower.Dated = true;
  lower.ModifiedSeconds = 1798930333;
  lower.ModifiedNanoseconds = 751989807;
  auto changed = [&](auto change) {
    FileFacts f = lower;
    f.Identity.Volume = 45;
    change(f);
    return f;
  };
  const struct {
    const char* what;
    FileFacts other;
    bool same;
  } cases[] = {
      {"the same file", lower, true},
      {"through an overlay", changed([](FileFacts&) {}), true},
      {"another inode", changed([](FileFacts& f) { f.Identity.Index = 7; }), false},
      {"another size", changed([](FileFacts& f) { f.Size = 1474561; }), false},
      {"another second", changed([](FileFacts& f) { f.ModifiedSeconds += 1; }), false},
      {"another nanosecond", changed([](FileFacts& f) { f.ModifiedNanoseconds += 1; }), false},
      {"a time the host cannot tell", changed([](FileFacts& f) { f.Dated = false; }), false},
      {"an identity the host cannot vouch for",
       changed([](FileFacts& f) { f.Identity.Known = false; }), false},
      {"a device", changed([](FileFacts& f) { f.Kind = FileKind::BlockDevice; }), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(lower.SameFile(c.other), c.same) << c.what;
    EXPECT_EQ(c.other.SameFile(lower), c.same) << c.what;
  }
}

// A drive on a block device that the host cannot see behind: a file that holds something
// may be what it reads; a new or empty one may not.
TEST(DriveTable, AFileThatIsNotEmptyIsRefusedWhereADriveCannotBeSeenBehind) {
  RuleDrives t;
  t.state.Unknown.insert(0x0811);
  const std::string kUnknown =
      "it is not empty, and zonpel cannot work out what drive B:'s block device reads (is "
      "/sys mounted?)";
  FileFacts full = Facts(FileKind::Regular, true, 3, 43);
  full.Size = 1;
  FileFacts empty = Facts(FileKind::Regular, true, 3, 44);
  FileFacts behind = Facts(FileKind::Regular, true, 3, 42);
  behind.Size = 512;
  FileFacts driveA = Facts(FileKind::Regular, true, 1, 7);
  driveA.Size = 512;
  FileFacts fifo = Facts(FileKind::Fifo, true, 1, 9);
  fifo.Size = 5;
  EXPECT_EQ(t.drives->OutputFileRefusal(full), kUnknown);
  EXPECT_EQ(t.drives->OutputFileRefusal(empty), "");
  EXPECT_EQ(t.drives->OutputFileRefusal(FileFacts{}), "");
  EXPECT_EQ(t.drives->OutputFileRefusal(fifo), "");
  EXPECT_EQ(t.drives->OutputFileRefusal(behind),
            "the image of drive B:, which the dump would destroy");
  EXPECT_EQ(t.drives->OutputFileRefusal(driveA),
            "the image of drive A:, which the dump would destroy");
  // Drive A's image is a drive's as much as drive B's device.
  EXPECT_TRUE(t.drives->IsDriveImage("/images/a.img"));
  EXPECT_TRUE(t.drives->IsDriveImage("/dev/sdb1"));
  EXPECT_FALSE(t.drives->IsDriveImage("/images/new.txt"));
  // By path: a file yet to be made is never refused.
  EXPECT_EQ(t.drives->PathRefusal("/images/new.txt"), "");
  EXPECT_EQ(t.drives->PathRefusal("/images/a.img"),
            "the image of drive A:, which the dump would destroy");
  // The reason says what the writer would do; a block device is refused to every writer.
  const struct {
    FileWriter writer;
    const char* why;
  } writers[] = {
      {FileWriter::Dump, "the image of drive A:, which the dump would destroy"},
      {FileWriter::Copy, "the image of drive A:, which the copy would overwrite"},
      {FileWriter::Raw, "the image of drive A:, which the plain image would overwrite"},
  };
  for (const auto& w : writers) {
    EXPECT_EQ(t.drives->OutputFileRefusal(driveA, w.writer), w.why);
    EXPECT_EQ(t.drives->PathRefusal("/images/a.img", w.writer), w.why);
    EXPECT_EQ(t.drives->OutputFileRefusal(full, w.writer), kUnknown);
  }
}

TEST(DriveTable, AWordNamesAFileOrADirectoryWhenItIsThere) {
  RuleDrives t;
  FakeFile directory;
  directory.Kind = FileKind::Directory;
  t.state.Files["/images"] = directory;
  EXPECT_TRUE(t.drives->NamesFile("/images/a.img"));
  EXPECT_TRUE(t.drives->NamesFile("/dev/sdb1"));
  EXPECT_FALSE(t.drives->NamesFile("/images"));
  EXPECT_FALSE(t.drives->NamesFile("/images/gone.img"));
  EXPECT_TRUE(t.drives->NamesDirectory("/images"));
  EXPECT_FALSE(t.drives->NamesDirectory("/images/a.img"));
  EXPECT_FALSE(t.drives->NamesDirectory("/images/gone.img"));
  EXPECT_EQ(t.state.Opens, 0);
}

TEST(DriveTable, AFailingReadSaysTheSectorAndTheHostsWords) {
  FakeHostState state;
  FakeFile image = ImageFile(1, 1);
  image.BadFrom = 3 * 512 + 100;  // sector 3 cannot be read
  image.BadError = 5;
  state.Files["/a.img"] = image;
  auto drives = FakeDrives(state, {{"ZONPEL_DRIVE_A", "/a.img"}});
  uint8_t buffer[1024];
  EXPECT_EQ(drives->AbsoluteDiskRead(0, 1, 2, buffer, sizeof buffer), 0);
  EXPECT_EQ(drives->AbsoluteDiskRead(0, 2, 2, buffer, sizeof buffer), 1);
  drives->ExplainEndOfDump(0, 3);
  EXPECT_EQ(state.Said,
            std::vector<std::string>{"zonpel: A: the dump stops at sector 0003: error 5"});
}

TEST(DriveTable, AnUnreadableFirstSectorSaysWhyInEachMode) {
  const struct {
    Refusal why;
    std::string line;
  } cases[] = {
      {Refusal::NoSuchDrive, "zonpel: A: sector 0 of /a.img cannot be read: error 5"},
      {Refusal::NothingRead, "zonpel: A: sector 0 of /a.img delivers nothing: error 5"},
  };
  for (const auto& c : cases) {
    FakeHostState state;
    FakeFile image = ImageFile(1, 1);
    image.BadFrom = 10;
    image.BadError = 5;
    state.Files["/a.img"] = image;
    auto drives = FakeDrives(state, {{"ZONPEL_DRIVE_A", "/a.img"}});
    uint8_t buffer[512];
    if (c.why == Refusal::NoSuchDrive) {
      EXPECT_EQ(drives->QueryDriveSpace(1).SectorsPerCluster, kNoSuchDrive);
    } else {
      EXPECT_EQ(drives->AbsoluteDiskRead(0, 0, 1, buffer, sizeof buffer), 1);
    }
    drives->ExplainRefusal(0, c.why, 0);
    EXPECT_EQ(state.Said, std::vector<std::string>{c.line});
  }
}

// A member name that ends in a blank names no member: after the archive's own reason, a
// line says so, with the host's way to set it without.
TEST(DriveTable, AMemberNameThatEndsInABlankIsPointedOut) {
  FakeFile packed;
  packed.Bytes.assign(64, 0);
  packed.Bytes[0] = 0x1F;  // gzip's magic, the method deflate
  packed.Bytes[1] = 0x8B;
  packed.Bytes[2] = 0x08;
  for (const char* member : {"disk2.fdi ", "disk2.fdi"}) {
    FakeHostState state;
    state.Files["/a.gz"] = packed;
    state.SetWithoutBlank = "in the shell, set";
    auto drives = FakeDrives(state, {{"ZONPEL_DRIVE_A", "/a.gz"}, {"ZONPEL_MEMBER_A", member}});
    EXPECT_EQ(drives->QueryDriveSpace(1).SectorsPerCluster, kNoSuchDrive);
    std::vector<std::string> expected = {"zonpel: A: /a.gz: no archives here"};
    if (std::string(member).back() == ' ') {
      expected.push_back(
          "zonpel: A: ZONPEL_MEMBER_A=disk2.fdi : the value ends in a blank; in the shell, set "
          "\"ZONPEL_MEMBER_A=disk2.fdi\"");
    }
    EXPECT_EQ(state.Said, expected) << member;
  }
}

TEST(DriveTable, EachRefusalIsOneLine) {
  FakeFile directory;
  directory.Kind = FileKind::Directory;
  FakeFile null;
  null.Kind = FileKind::CharacterDevice;
  FakeFile fifo;
  fifo.Kind = FileKind::Fifo;
  FakeFile denied;
  denied.Failure = OpenFailure::AccessDenied;
  denied.Error = kAccessDenied;
  FakeFile notReady;
  notReady.Failure = OpenFailure::NotReady;
  FakeFile cdrom;
  cdrom.Failure = OpenFailure::BadSectorSize;
  cdrom.LogicalBlockSize = 4096;
  const struct {
    const char* what;
    std::map<std::string, std::string> env;
    std::string line;
    bool opened;             // whether the host was asked to open anything
    std::string shell = "";  // how the host's shell sets a value with no blank after it
  } cases[] = {
      {"a partition that is no number",
       {{"ZONPEL_DRIVE_A", "/a.img"}, {"ZONPEL_PARTITION_A", "9x"}},
       "zonpel: A: ZONPEL_PARTITION_A=9x: not a partition number from 1 to 68",
       false},
      {"a partition whose value ends in a blank, on a host whose shell adds none",
       {{"ZONPEL_DRIVE_A", "/a.img"}, {"ZONPEL_PARTITION_A", "5 "}},
       "zonpel: A: ZONPEL_PARTITION_A=5 : not a partition number from 1 to 68 (the value ends "
       "in a blank)",
       false},
      {"a partition whose value ends in blanks, and the host's shell's way without",
       {{"ZONPEL_DRIVE_A", "/a.img"}, {"ZONPEL_PARTITION_A", "5 \t "}},
       "zonpel: A: ZONPEL_PARTITION_A=5 \\x09 : not a partition number from 1 to 68 (the value "
       "ends in a blank; in the shell, set \"ZONPEL_PARTITION_A=5\")",
       false,
       "in the shell, set"},
      {"a sector size that ends in a blank",
       {{"ZONPEL_DRIVE_A", "/a.img"}, {"ZONPEL_SECTOR_SIZE_A", "512 "}},
       "zonpel: A: ZONPEL_SECTOR_SIZE_A=512 : not a number from 1 to 65535 (the value ends in a "
       "blank; in the shell, set \"ZONPEL_SECTOR_SIZE_A=512\")",
       false,
       "in the shell, set"},
      {"an offset that ends in a blank",
       {{"ZONPEL_DRIVE_A", "/a.img"}, {"ZONPEL_OFFSET_A", "512 "}},
       "zonpel: A: ZONPEL_OFFSET_A=512 : not a byte offset in decimal digits (the value ends in "
       "a blank; in the shell, set \"ZONPEL_OFFSET_A=512\")",
       false,
       "in the shell, set"},
      {"a partition of blanks only: nothing to set instead",
       {{"ZONPEL_DRIVE_A", "/a.img"}, {"ZONPEL_PARTITION_A", " "}},
       "zonpel: A: ZONPEL_PARTITION_A= : not a partition number from 1 to 68 (the value ends in "
       "a blank)",
       false,
       "in the shell, set"},
      {"a sector size that is no number",
       {{"ZONPEL_DRIVE_A", "/a.img"}, {"ZONPEL_SECTOR_SIZE_A", "0x200"}},
       "zonpel: A: ZONPEL_SECTOR_SIZE_A=0x200: not a number from 1 to 65535",
       false},
      {"an offset that is no number",
       {{"ZONPEL_DRIVE_A", "/a.img"}, {"ZONPEL_OFFSET_A", "12k"}},
       "zonpel: A: ZONPEL_OFFSET_A=12k: not a byte offset in decimal digits",
       false},
      {"a partition beside an offset",
       {{"ZONPEL_DRIVE_A", "/a.img"}, {"ZONPEL_PARTITION_A", "1"}, {"ZONPEL_OFFSET_A", "0"}},
       "zonpel: A: ZONPEL_PARTITION_A and ZONPEL_OFFSET_A are both set: an offset takes the "
       "file from there on as a raw disk, with no partition table; set one of them",
       false},
      {"a drive set to nothing",
       {{"ZONPEL_DRIVE_A", ""}},
       "zonpel: A: ZONPEL_DRIVE_A is empty",
       false},
      {"no such file",
       {{"ZONPEL_DRIVE_A", "/none.img"}},
       "zonpel: A: cannot open /none.img: No such file",
       true},
      {"a directory",
       {{"ZONPEL_DRIVE_A", "/dir"}},
       "zonpel: A: /dir is a directory, not a disk image",
       true},
      {"a character device",
       {{"ZONPEL_DRIVE_A", "/dev/null"}},
       "zonpel: A: /dev/null is neither an image file nor a block device",
       true},
      {"a pipe that cannot be copied",
       {{"ZONPEL_DRIVE_A", "/fifo"}},
       "zonpel: A: /fifo: no pipes here",
       true},
      {"a device that reports a sector size that cannot be read in",
       {{"ZONPEL_DRIVE_A", "/dev/sr0"}},
       "zonpel: A: /dev/sr0 reports a sector size of 4096 bytes",
       true},
      {"the real drive of a letter, not there",
       {},
       "zonpel: Q: the drive //./Q: does not exist, and ZONPEL_DRIVE_Q is not set",
       true},
      {"the real drive of a letter, without the rights to read it",
       {},
       "zonpel: R: cannot open //./R:: Access denied; reading a drive directly needs "
       "administrator rights: run zonpel from an elevated prompt, or name an image of it in "
       "ZONPEL_DRIVE_R",
       true},
      {"the real drive of a letter with no disk in it",
       {},
       "zonpel: S: //./S: is not ready (no disk in the drive?)",
       true},
      {"an image named for a letter that has a real drive too: the image counts",
       {{"ZONPEL_DRIVE_R", "/none.img"}},
       "zonpel: R: cannot open /none.img: No such file",
       true},
  };
  for (const auto& c : cases) {
    FakeHostState state;
    state.Files["/a.img"] = ImageFile(1, 1);
    state.Files["/dir"] = directory;
    state.Files["/dev/null"] = null;
    state.Files["/fifo"] = fifo;
    state.Files["/dev/sr0"] = cdrom;
    state.Files["//./R:"] = denied;
    state.Files["//./S:"] = notReady;
    state.RealDrives = {{'Q', "//./Q:"}, {'R', "//./R:"}, {'S', "//./S:"}};
    state.SetWithoutBlank = c.shell;
    auto drives = FakeDrives(state, c.env);
    uint8_t drive = static_cast<uint8_t>(c.line[8] - 'A');
    EXPECT_EQ(drives->QueryDriveSpace(static_cast<uint8_t>(drive + 1)).SectorsPerCluster,
              kNoSuchDrive)
        << c.what;
    drives->ExplainRefusal(drive, Refusal::NoSuchDrive, 0);
    EXPECT_EQ(state.Said, std::vector<std::string>{c.line}) << c.what;
    EXPECT_EQ(state.Opens > 0, c.opened) << c.what;
  }
}

}  // namespace
}  // namespace zonpel::testing
