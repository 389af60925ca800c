// A real drive's sector size and size from what it returns for the geometry requests, played for
// a floppy drive that knows only the old request, a PC-98 disk of 1024-byte sectors, a USB
// stick whose length is past its cylinders, a drive with no disk and a prompt without the
// rights to read it; then the drive table over such a drive, with a disk image's file
// standing in for the disk.
#include <gtest/gtest.h>
#include <windows.h>
#include <winioctl.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "drives/drive_table.h"
#include "fake_drive_host.h"
#include "host_windows/disk_geometry.h"
#include "host_windows/drives.h"
#include "host_windows/wide_text.h"
#include "windows_test_support.h"

namespace {

using zonpel::DiskShape;
using zonpel::testing::ReadNamedFile;
using zonpel::testing::WindowsFixturePath;

// What a drive returns: for each request, the bytes it gives, or the error it fails with. A
// request it was not given fails as a driver fails what it does not know.
class PlayedDisk : public zonpel::DiskRequests {
 public:
  template <typename T>
  PlayedDisk& Answer(DWORD code, const T& answer) {
    answers_[code].assign(reinterpret_cast<const uint8_t*>(&answer),
                          reinterpret_cast<const uint8_t*>(&answer) + sizeof answer);
    return *this;
  }
  PlayedDisk& Fail(DWORD code, DWORD error) {
    errors_[code] = error;
    return *this;
  }
  bool Ask(DWORD code, void* out, DWORD size, DWORD& error) override {
    asked_.push_back(code);
    auto answer = answers_.find(code);
    if (answer == answers_.end()) {
      auto failure = errors_.find(code);
      error = failure != errors_.end() ? failure->second : ERROR_INVALID_FUNCTION;
      return false;
    }
    if (answer->second.size() > size) {
      error = ERROR_INSUFFICIENT_BUFFER;
      return false;
    }
    std::memcpy(out, answer->second.data(), answer->second.size());
    return true;
  }
  const std::vector<DWORD>& Asked() const { return asked_; }

 private:
  std::map<DWORD, std::vector<uint8_t>> answers_;
  std::map<DWORD, DWORD> errors_;
  std::vector<DWORD> asked_;
};

DISK_GEOMETRY Geometry(MEDIA_TYPE media, LONGLONG cylinders, DWORD heads, DWORD sectors,
                       DWORD bytes) {
  DISK_GEOMETRY g = {};
  g.Cylinders.QuadPart = cylinders;
  g.MediaType = media;
  g.TracksPerCylinder = heads;
  g.SectorsPerTrack = sectors;
  g.BytesPerSector = bytes;
  return g;
}

DISK_GEOMETRY_EX Extended(const DISK_GEOMETRY& g, LONGLONG diskSize) {
  DISK_GEOMETRY_EX e = {};
  e.Geometry = g;
  e.DiskSize.QuadPart = diskSize;
  return e;
}

GET_LENGTH_INFORMATION Length(LONGLONG bytes) {
  GET_LENGTH_INFORMATION l = {};
  l.Length.QuadPart = bytes;
  return l;
}

// A 1.44 MB floppy in a drive whose driver knows only IOCTL_DISK_GET_DRIVE_GEOMETRY.
PlayedDisk Floppy() {
  PlayedDisk d;
  d.Answer(IOCTL_DISK_GET_DRIVE_GEOMETRY, Geometry(F3_1Pt44_512, 80, 2, 18, 512));
  return d;
}

// A PC-98 2HD disk (77 cylinders, 2 heads, 8 sectors of 1024 bytes) in a drive that reads it.
PlayedDisk Pc98Disk() {
  PlayedDisk d;
  const DISK_GEOMETRY g = Geometry(F3_1Pt23_1024, 77, 2, 8, 1024);
  d.Answer(IOCTL_DISK_GET_DRIVE_GEOMETRY_EX, Extended(g, 1261568));
  d.Answer(IOCTL_DISK_GET_DRIVE_GEOMETRY, g);
  d.Answer(IOCTL_DISK_GET_LENGTH_INFO, Length(1261568));
  return d;
}

// An 8 GB USB stick: 973 cylinders of 255 heads and 63 sectors leave out what its length
// has past them.
constexpr LONGLONG kStickBytes = 8004304896;
PlayedDisk UsbStick() {
  PlayedDisk d;
  const DISK_GEOMETRY g = Geometry(RemovableMedia, 973, 255, 63, 512);
  d.Answer(IOCTL_DISK_GET_DRIVE_GEOMETRY_EX, Extended(g, kStickBytes));
  d.Answer(IOCTL_DISK_GET_DRIVE_GEOMETRY, g);
  d.Answer(IOCTL_DISK_GET_LENGTH_INFO, Length(kStickBytes));
  return d;
}

// A volume that a prompt without administrator rights opened, but may not ask.
PlayedDisk WithoutRights() {
  PlayedDisk d;
  d.Fail(IOCTL_DISK_GET_DRIVE_GEOMETRY_EX, ERROR_ACCESS_DENIED);
  d.Fail(IOCTL_DISK_GET_DRIVE_GEOMETRY, ERROR_ACCESS_DENIED);
  d.Fail(IOCTL_DISK_GET_LENGTH_INFO, ERROR_ACCESS_DENIED);
  return d;
}

TEST(DiskGeometry, SectorSizeAndSizeComeFromTheDrivesOwnAnswers) {
  struct Case {
    const char* what;
    PlayedDisk disk;
    DiskShape::What result;
    uint32_t sectorSize;
    uint64_t size;
    DWORD error;
  } cases[] = {
      {"a floppy, from cylinders, heads and sectors", Floppy(), DiskShape::What::Disk, 512, 1474560,
       0},
      {"a PC-98 disk of 1024-byte sectors", Pc98Disk(), DiskShape::What::Disk, 1024, 1261568, 0},
      {"a USB stick: its length, past its cylinders", UsbStick(), DiskShape::What::Disk, 512,
       kStickBytes, 0},
      {"a USB stick that gives no length: the disk size of its geometry",
       UsbStick().Fail(IOCTL_DISK_GET_LENGTH_INFO, ERROR_INVALID_FUNCTION), DiskShape::What::Disk,
       512, kStickBytes, 0},
      {"no rights", WithoutRights(), DiskShape::What::Refused, 0, 0, ERROR_ACCESS_DENIED},
      {"no disk in the drive", PlayedDisk().Fail(IOCTL_DISK_GET_DRIVE_GEOMETRY_EX, ERROR_NOT_READY),
       DiskShape::What::Refused, 0, 0, ERROR_NOT_READY},
      {"no disk in a floppy drive that knows only the old request",
       PlayedDisk().Fail(IOCTL_DISK_GET_DRIVE_GEOMETRY, ERROR_NOT_READY), DiskShape::What::Refused,
       0, 0, ERROR_NOT_READY},
      {"a file", PlayedDisk(), DiskShape::What::NotADisk, 0, 0, ERROR_INVALID_FUNCTION},
  };
  for (Case& c : cases) {
    DiskShape shape = zonpel::ShapeOfDisk(c.disk);
    EXPECT_EQ(shape.Result, c.result) << c.what;
    EXPECT_EQ(shape.SectorSize, c.sectorSize) << c.what;
    EXPECT_EQ(shape.Size, c.size) << c.what;
    if (c.result != DiskShape::What::Disk) {
      EXPECT_EQ(shape.Error, c.error) << c.what;
    }
  }
}

// The Windows host's own opening of a disk over what a played drive returns, with the drive's
// "disk" a file holding an image of it; everything else a drive table asks of it is left undone.
class PlayedDriveHost : public zonpel::DriveHost {
 public:
  PlayedDriveHost(PlayedDisk disk, std::string image)
      : disk_(std::move(disk)), image_(std::move(image)) {}

  zonpel::OpenedFile Open(const std::string&) override {
    HANDLE h = CreateFileW(zonpel::WideFromUtf8(image_).c_str(), GENERIC_READ, FILE_SHARE_READ,
                           nullptr, OPEN_EXISTING, 0, nullptr);
    std::optional<zonpel::OpenedFile> file = zonpel::OpenedDisk(h, disk_);
    if (file) return std::move(*file);
    CloseHandle(h);
    return {};
  }
  zonpel::FileFacts Facts(const std::string&) override { return zonpel::DeviceFacts(); }
  zonpel::Behind IsBehind(const zonpel::FileFacts&, const zonpel::FileFacts&) override {
    return zonpel::Behind::No;
  }
  zonpel::OpenedFile CopyStream(const std::string&, zonpel::OpenedFile&, uint64_t) override {
    return {};
  }
  const zonpel::ArchiveLibrary* ArchiveFunctions(std::string&) override { return nullptr; }
  std::unique_ptr<zonpel::ImageCopy> NewImageCopy(std::string&) override { return nullptr; }
  std::string RealDrive(char letter) override {
    return zonpel::Utf8FromWide(zonpel::RealDrivePath(letter));
  }
  std::string ErrorText(int error) override {
    return zonpel::SystemReason(static_cast<DWORD>(error));
  }

 private:
  PlayedDisk disk_;
  std::string image_;
};

TEST(DiskGeometry, TheRealDriveIsDumpedAtItsOwnSectorSizeOrRefusedWithTheReason) {
  struct Case {
    const char* what;
    PlayedDisk disk;
    const char* image;
    uint16_t bytesPerSector;  // 0: refused
    const char* reason;       // the refused drive's line on standard error, a part of it
  } cases[] = {
      {"a floppy", Floppy(), "floppy144.img", 512, nullptr},
      {"a PC-98 disk", Pc98Disk(), "pc98_2hd.img", 1024, nullptr},
      {"a USB stick", UsbStick(), "floppy144.img", 512, nullptr},
      {"no rights", WithoutRights(), "floppy144.img", 0,
       "; reading a drive directly needs administrator rights: run zonpel from an elevated "
       "prompt, or name an image of it in ZONPEL_DRIVE_A"},
      {"no disk", PlayedDisk().Fail(IOCTL_DISK_GET_DRIVE_GEOMETRY_EX, ERROR_NOT_READY),
       "floppy144.img", 0, " is not ready (no disk in the drive?)"},
      {"a sector size that cannot be read in",
       PlayedDisk().Answer(IOCTL_DISK_GET_DRIVE_GEOMETRY_EX,
                           Extended(Geometry(FixedMedia, 10, 1, 1, 96), 960)),
       "floppy144.img", 0, " reports a sector size of 96 bytes"},
  };
  for (Case& c : cases) {
    std::vector<std::string> said;  // the lines on standard error
    zonpel::testing::LineSink errors(said);
    zonpel::DriveTable drives(
        std::make_unique<PlayedDriveHost>(c.disk, WindowsFixturePath(c.image)),
        [](const char*) -> const char* { return nullptr; });  // no variable: the real drive
    drives.ReasonsIn({&errors, zonpel::OwnEncoding::Ascii});
    zonpel::DriveSpace space = drives.QueryDriveSpace(1);
    if (c.bytesPerSector != 0) {
      EXPECT_EQ(space.BytesPerSector, c.bytesPerSector) << c.what;
      // A sector read through the drive's whole-sector reads is the image's own.
      std::vector<uint8_t> sector(c.bytesPerSector);
      ASSERT_EQ(drives.AbsoluteDiskRead(0, 1, 1, sector.data(), sector.size()), 0) << c.what;
      const std::string file = ReadNamedFile(WindowsFixturePath(c.image));
      EXPECT_EQ(std::memcmp(sector.data(), file.data() + c.bytesPerSector, sector.size()), 0)
          << c.what;
      EXPECT_TRUE(said.empty()) << c.what << ": " << said.front();
    } else {
      EXPECT_EQ(space.SectorsPerCluster, zonpel::kNoSuchDrive) << c.what;
      drives.ExplainRefusal(0, zonpel::Refusal::NoSuchDrive, 0);
      ASSERT_EQ(said.size(), 1u) << c.what;
      EXPECT_EQ(said[0].rfind("zonpel: A: ", 0), 0u) << said[0];
      EXPECT_NE(said[0].find(c.reason), std::string::npos) << c.what << ": " << said[0];
    }
  }
}

}  // namespace
