// Failure values worded: every code's sentence with its fields, the placeholders of Say in
// any order, and a value from outside escaped where zonpel's own text is not.
#include "text/failures.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace zonpel {
namespace {

// Returns the line as an owned string, since View points into the local ErrorLine, which ends with
// this call. The lambda stands in for the host's own error text, so the expected lines read the
// same on every system: error 5 becomes "host error 5".
std::string Worded(const Failure& f, OwnEncoding encoding = OwnEncoding::Utf8) {
  ErrorLine line(encoding);
  SayFailure(line, f, [](int error) { return "host error " + std::to_string(error); });
  return std::string(line.View());
}

// Sets the fields below whatever the code, with values that differ from one another except where
// zeros repeat, so a sentence that takes the wrong field fails its comparison. Look keeps its
// default, which adds no remark in parentheses to the boot sector sentences.
Failure Make(Fault code) {
  Failure f;
  f.Code = code;
  f.Variable = "ZONPEL_DRIVE_A";
  f.Value = "12x";
  f.Path = "/d/a.img";
  // One number serves several sentences: a sector size of 4096 bytes, partition 4096, and the last
  // sector of a zeroed range, where it is shown in hex, as in "sectors 002A-1000".
  f.Number = 4096;
  f.Low = 1;
  f.High = 65535;
  f.Sector = 0x2A;
  f.Error = 5;
  f.Read = {ReadFailure::CrcError, 0, 0};
  return f;
}

TEST(Failures, EveryCodeIsWorded) {
  const struct {
    Fault code;
    const char* line;
  } cases[] = {
      {Fault::NoDriveLetter, "no such drive: the drives are A: to Z:"},
      {Fault::DriveNotSet, "ZONPEL_DRIVE_A is not set"},
      {Fault::DriveEmpty, "ZONPEL_DRIVE_A is empty"},
      {Fault::BadNumber, "ZONPEL_DRIVE_A=12x: not a number from 1 to 65535"},
      {Fault::RealDriveMissing, "the drive /d/a.img does not exist, and ZONPEL_DRIVE_A is not set"},
      {Fault::NotReady, "/d/a.img is not ready (no disk in the drive?)"},
      {Fault::BadSectorSize, "/d/a.img reports a sector size of 4096 bytes"},
      {Fault::CannotOpen, "cannot open /d/a.img: host error 5"},
      {Fault::CannotOpenReal,
       "cannot open /d/a.img: host error 5; reading a drive directly needs administrator "
       "rights: run zonpel from an elevated prompt, or name an image of it in ZONPEL_DRIVE_A"},
      {Fault::Directory, "/d/a.img is a directory, not a disk image"},
      {Fault::NotADisk, "/d/a.img is neither an image file nor a block device"},
      {Fault::SectorTooLarge,
       "its sectors of 4096 bytes are larger than the 2048 bytes that zonpel can dump"},
      {Fault::NoSectorSize, "the drive gives no sector size"},
      {Fault::NothingRead,
       "sector 0 of /d/a.img delivers nothing: the image stores a CRC error in its data"},
      {Fault::BootUnreadable,
       "sector 0 of /d/a.img cannot be read: the image stores a CRC error in its data"},
      {Fault::NoFatBoot, "/d/a.img holds no valid FAT boot sector; -G dumps it anyway"},
      {Fault::NoFatBootPartition,
       "partition 4096 of /d/a.img holds no valid FAT boot sector; -G dumps it anyway"},
      {Fault::NoFatBootFirst,
       "the first FAT partition of /d/a.img holds no valid FAT boot sector; -G dumps it anyway"},
      {Fault::DumpStops, "the dump stops at sector 002A: the image stores a CRC error in its data"},
      {Fault::DumpStopsNoDrive, "the dump stops at sector 002A: there is no such drive"},
      {Fault::SectorZeroed,
       "sector 002A is written as zeros: the image stores a CRC error in its data"},
      {Fault::SectorsZeroed,
       "sectors 002A-1000 are written as zeros: the image stores a CRC error in its data"},
  };
  // A set, so that a code listed twice counts once and cannot make up for one left out. The size
  // check after the loop relies on the codes running without gaps from None at 0 to SectorsZeroed
  // as the last; a code added behind that one must take its place in the check.
  std::set<Fault> seen;
  for (const auto& c : cases) {
    EXPECT_EQ(Worded(Make(c.code)), std::string("zonpel: ") + c.line);
    seen.insert(c.code);
  }
  // Every code but None has its case here.
  EXPECT_EQ(seen.size(), static_cast<size_t>(Fault::SectorsZeroed));
  // The sentence before filling: Make's variable, value, low and high go into {0} to {3}, which
  // gives "ZONPEL_DRIVE_A=12x: not a number from 1 to 65535".
  EXPECT_STREQ(FailureSentence(Fault::BadNumber), "{0}={1}: not a number from {2} to {3}");
}

TEST(Failures, ReadsAndLooksAreWordedInsideTheirSentence) {
  const struct {
    // After the kind of failure come the host's error number, used by DeviceError, and the
    // controller status, used by BadStatus.
    ReadFault read;
    const char* words;
  } reads[] = {
      {{ReadFailure::PastEnd, 0, 0}, "past the end of the image"},
      {{ReadFailure::EndsInside, 0, 0}, "the image holds only part of the sector"},
      {{ReadFailure::TooLarge, 0, 0}, "the sector is larger than the 2048-byte buffer"},
      {{ReadFailure::BadStatus, 0, 0xA0}, "the image stores controller status 0xA0 for it"},
      {{ReadFailure::NoData, 0, 0}, "the image holds no data for it"},
      {{ReadFailure::DeviceError, 5, 0}, "host error 5"},
  };
  for (const auto& r : reads) {
    Failure f = Make(Fault::DumpStops);
    f.Read = r.read;
    EXPECT_EQ(Worded(f), std::string("zonpel: the dump stops at sector 002A: ") + r.words);
  }
  Failure f = Make(Fault::NoFatBootFirst);
  // The look goes in parentheses between the sentence's statement and its "; -G dumps it anyway".
  f.Look = ImageLook::Pc98TableNoFat;
  EXPECT_EQ(Worded(f),
            "zonpel: the first FAT partition of /d/a.img holds no valid FAT boot sector (it looks "
            "like a hard disk whose PC-98 partition table names no FAT partition); -G dumps it "
            "anyway");
  f.Look = ImageLook::Iso9660;
  f.Code = Fault::NoFatBoot;
  EXPECT_EQ(Worded(f),
            "zonpel: /d/a.img holds no valid FAT boot sector (it looks like an ISO 9660 image); -G "
            "dumps it anyway");
}

// A value from outside is escaped, zonpel's own text and the pieces it words are not, in
// each encoding.
TEST(Failures, ValuesFromOutsideAreEscapedOnce) {
  Failure f = Make(Fault::BadNumber);
  f.Value = "1\x1B[2J";
  EXPECT_EQ(Worded(f, OwnEncoding::Ascii),
            "zonpel: ZONPEL_DRIVE_A=1\\x1B[2J: not a number from 1 to 65535");
  // The host's message is a value from outside too. Its two bytes C3 A9 come out in ASCII as
  // \xC3\xA9 with single backslashes; a second pass of escaping would double them.
  f = Make(Fault::DumpStops);
  f.Read = {ReadFailure::DeviceError, 5, 0};
  ErrorLine line(OwnEncoding::Ascii);
  SayFailure(line, f, [](int) { return std::string("caf\xC3\xA9"); });
  EXPECT_EQ(line.View(), "zonpel: the dump stops at sector 002A: caf\\xC3\\xA9");
}

// The four arguments are one of each kind. Shown escapes the control 07, while Own lets the escape
// byte through as it is; Hex pads 0xFF to four digits, 00FF. A placeholder numbered past the
// arguments, {5}, leaves nothing in its place, and braces that hold no plain number, such as {x},
// {0 } or a lone {, stay in the text.
TEST(ErrorLineSay, FillsPlaceholdersInAnyOrder) {
  const struct {
    const char* sentence;
    const char* line;
  } cases[] = {
      {"{0} then {1}", "zonpel: a\\x07 then 7"}, {"{1} before {0}", "zonpel: 7 before a\\x07"},
      {"{0}{0}", "zonpel: a\\x07a\\x07"},        {"no {5} arg", "zonpel: no  arg"},
      {"{x} {0 } {", "zonpel: {x} {0 } {"},      {"hex {2}.", "zonpel: hex 00FF."},
      {"own {3}", "zonpel: own \x1B"},
  };
  for (const auto& c : cases) {
    ErrorLine line(OwnEncoding::Ascii);
    line.Say(c.sentence,
             {Arg::Shown("a\x07"), Arg::Number(7), Arg::Hex(0xFF, 4), Arg::Own("\x1B")});
    EXPECT_EQ(line.View(), c.line) << c.sentence;
  }
}

}  // namespace
}  // namespace zonpel
