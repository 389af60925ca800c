// The kinds of disk image a drive can hold (raw sectors, a partition of a whole-disk image,
// D88, FDI and the other emulator images of pc98_images.h) behind one small interface, and
// the detection that picks the kind from an image's content.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/failure.h"
#include "images/byte_source.h"

namespace zonpel {

// An image as the host opened it: the bytes of a file or block device, and what the host
// knows of the device. The source stays owned by the caller and must outlive every image
// made over it.
struct ImageFile {
  ByteSource* Source = nullptr;
  bool BlockDevice = false;
  uint32_t LogicalBlockSize = 0;  // block devices only

  uint64_t Size() const { return Source->Size(); }  // bytes
};

enum class ImageKind : uint8_t { Raw, Partition, D88, Fdi, NfdR0, NfdR1, Dim, Nhd, Hdi, Thd };

// What one sector read did: how many bytes it put at the start of the buffer, and whether
// it succeeded. A failed read may still have delivered bytes.
struct SectorRead {
  size_t Delivered = 0;
  bool Ok = false;
  ReadFailure Why = ReadFailure::None;
  int Error = 0;       // DeviceError: the host's error number
  uint8_t Status = 0;  // BadStatus: the controller status that the image stores
};

// The failed read of a sector of size bytes that asked the source for want bytes (fewer
// when the image or a buffer of bufferSize ends first) and got got: a device error, a
// buffer too small, or an image that holds only part of the sector.
SectorRead FailedRead(size_t got, size_t want, uint32_t size, size_t bufferSize, int error);

// One thing that a container says of its disk beyond the sectors (--info): a name that a
// script can pick ("d88 write protect") and its value ("no"), which may hold bytes of the
// file (a disk name), to be escaped when shown.
struct ImageNote {
  std::string Name;
  std::string Value;
  bool ShiftJis = false;  // the value is Shift_JIS bytes of the file, not zonpel's own text
  bool Track = false;     // the line of one track, which --info shows after the boot sector
};

// The words of a kind, as --info names it: "raw", "D88", "NFD r0" and so on.
const char* ImageKindName(ImageKind kind);

class DiskImage {
 public:
  virtual ~DiskImage() = default;

  virtual ImageKind Kind() const = 0;

  // The logical sectors of the image when each is read as forcedSize bytes (0: its own
  // size).
  virtual uint64_t SectorCount(uint32_t forcedSize) const = 0;
  // The logical sectors that a plain image of the disk holds: all of them, but where the
  // container keeps more than a disk of its media has (a DIM's tracks after its last stored
  // one).
  virtual uint64_t PlainSectorCount(uint32_t forcedSize) const { return SectorCount(forcedSize); }

  // What the container says of the disk, in the order --info shows it: its header's
  // fields, its partition table, its tracks.
  virtual std::vector<ImageNote> Notes() const { return notes_; }
  void AddNote(std::string name, std::string value, bool shiftJis = false) {
    notes_.push_back({std::move(name), std::move(value), shiftJis});
  }
  void AddNotes(const std::vector<ImageNote>& notes) {
    notes_.insert(notes_.end(), notes.begin(), notes.end());
  }

  // Whether the drive is a partition of the disk that the image holds, not all of it.
  virtual bool IsPartition() const { return Kind() == ImageKind::Partition; }

  // The bytes that one read of logical sector delivers when no size is forced (0 for a
  // sector that does not exist in an image with sectors of their own sizes).
  virtual uint32_t SectorSize(uint32_t sector) const = 0;

  // Reads logical sector as size bytes (0: its own SectorSize) into buffer, writing nothing
  // at or past bufferSize and nothing when the sector is not there at all.
  virtual SectorRead ReadSector(uint32_t sector, uint32_t size, uint8_t* buffer,
                                size_t bufferSize) = 0;

 private:
  std::vector<ImageNote> notes_;
};

// Raw sectors of the source's bytes [base, base + length) as drive kind, sectorSize bytes
// each (a short last sector delivers what there is and fails); partition: they are a
// partition of the disk rather than all of it.
std::unique_ptr<DiskImage> MakeRangeImage(ByteSource& source, uint64_t base, uint64_t length,
                                          uint32_t sectorSize, ImageKind kind, bool partition);

// Raw sectors of the file's bytes [base, base + length), with the sector size of their
// logical sector 0: its boot sector's, else the device's logical block size, else 2048
// for a disc with the ISO 9660 mark, else 512.
std::unique_ptr<DiskImage> MakeFlatImage(const ImageFile& file, uint64_t base, uint64_t length,
                                         ImageKind kind);

// FDI: a 32-byte header then raw sectors. Returns nullptr when the header does not fit the
// file (the image is then raw).
std::unique_ptr<DiskImage> MakeFdiImage(const ImageFile& file);

// D88: a 0x2B0-byte header with a track table, then tracks of sectors that carry their own
// headers. Returns nullptr when the header does not fit the file.
std::unique_ptr<DiskImage> MakeD88Image(const ImageFile& file);

// What the user asked of a drive's image.
struct DriveChoice {
  int Partition = 0;  // 1 to 68: that entry of the partition table; 0: the first FAT one
  bool HasOffset = false;
  uint64_t Offset = 0;  // with HasOffset: the drive is the raw file from this byte on
};

// Whether the file is an emulator's container (D88, NFD, DIM, NHD, HDI, FDI, THD) whose
// header fits it: such a file is an image even when it starts "MZ" like a program.
bool IsContainerImage(const ImageFile& file);

// The image as its content says: D88, NFD r0, NFD r1, DIM, NHD, HDI, FDI, THD, else raw.
// Inside a hard-disk container or a raw image whose sector 0 is a partition table rather
// than a boot sector, the drive is a partition: the entry choice names, or the first of a
// FAT type. Returns nullptr when the partition asked for is not there, or the offset is at
// or past the end (the drive does not exist).
std::unique_ptr<DiskImage> OpenDiskImage(const ImageFile& file, const DriveChoice& choice);

}  // namespace zonpel
