// The PC-98 emulator containers beyond D88 and FDI: the NFD r0 and r1 and DIM floppy
// images, the NHD, HDI and THD hard-disk images, and the drive that a hard disk's PC-98
// partition table or MBR makes. Each maker reads the header through the source and
// returns nothing when the header lies about the file (the file is then tried as the next
// kind). Every image keeps a reference to the source, which must outlive it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "images/byte_source.h"
#include "images/image_kinds.h"

namespace zonpel {

// NFD r0: a fixed table of 163 tracks of 26 sector IDs, the data after the header.
std::unique_ptr<DiskImage> MakeNfdR0Image(ByteSource& source);

// NFD r1: a table of track blocks with the sector IDs and special reads of each track.
std::unique_ptr<DiskImage> MakeNfdR1Image(ByteSource& source);

// DIM: a 256-byte header with the media type and which of 170 tracks are stored.
std::unique_ptr<DiskImage> MakeDimImage(ByteSource& source);

// Where a hard-disk container keeps its disk, and the geometry that places partitions.
struct HardDisk {
  ImageKind Kind = ImageKind::Raw;
  uint64_t Base = 0;    // the disk's first byte in the source
  uint64_t Length = 0;  // bytes of the disk that the source holds
  uint32_t SectorSize = 0;
  uint32_t Heads = 0;
  uint32_t SectorsPerTrack = 0;
  std::vector<ImageNote> Notes;  // the container header's fields, as --info shows them
};

// The 32-byte header of FDI and HDI images: the header's size, the data's size after it
// (together the file's), and the geometry.
struct FdiHeader {
  static constexpr uint64_t kSize = 32;
  uint64_t Type = 0;  // the drive type (FDI) or disk type (HDI) at 4
  uint64_t HeaderSize = 0;
  uint64_t DataSize = 0;
  uint64_t SectorSize = 0;
  uint64_t Sectors = 0;  // a track's
  uint64_t Heads = 0;
  uint64_t Cylinders = 0;
};

// The header when the source starts with one whose sizes add up to the source's, with no
// factor of the geometry 0 and their product the data's size.
std::optional<FdiHeader> ReadFdiHeader(ByteSource& source);

// The header's fields as --info shows them, each name starting with prefix ("fdi").
std::vector<ImageNote> FdiNotes(const std::string& prefix, const FdiHeader& header);

// The sector sizes of a hard disk.
inline constexpr bool IsHardDiskSectorSize(uint64_t n) {
  return n == 256 || n == 512 || n == 1024 || n == 2048;
}

// NHD: "T98HDDIMAGE.R0" with the geometry; the disk is cut at the end of the source.
std::optional<HardDisk> FindNhdDisk(ByteSource& source);

// HDI: the 32-byte FDI header shape with a hard disk's geometry (more than two heads or
// more than 100 cylinders); a floppy's geometry is left to FDI.
std::optional<HardDisk> FindHdiDisk(ByteSource& source);

// THD: a 256-byte header with the cylinders; 8 heads, 33 sectors of 256 bytes, and a
// source of exactly that size.
std::optional<HardDisk> FindThdDisk(ByteSource& source);

// The drive on a hard disk: the whole disk when its sector 0 is a FAT boot sector, else
// the partition of its PC-98 table (or, when that names none, of its MBR) numbered
// partition, or with 0 the first FAT partition, or with none the whole disk. Returns
// nullptr when the named partition is not there.
std::unique_ptr<DiskImage> OpenHardDisk(ByteSource& source, const HardDisk& disk, int partition);

// A part of a disk in bytes from the disk's start.
struct DiskPart {
  uint64_t Start = 0;
  uint64_t Length = 0;
};

// Notes on image (--info) for every entry of the disk's PC-98 table, or when it has none
// of its MBR (primary entries, then the logical drives), numbered as ZONPEL_PARTITION_X
// counts them; chosen: the part that is the drive, when one is. unit: the bytes an MBR
// counts in.
void NotePartitions(ByteSource& source, const HardDisk& disk, uint32_t unit,
                    const std::optional<DiskPart>& chosen, DiskImage& image);

// The highest partition number that any table can have: 16 of a PC-98 table, and for an
// MBR 4 primary entries and 64 logical drives.
inline constexpr int kMaxPartitionNumber = 68;

// Whether the disk's sector 1 holds a PC-98 partition table (an entry that names a
// partition).
bool HasPc98Table(ByteSource& source, const HardDisk& disk);

// The partition of the PC-98 table numbered number (1 to 16), or with 0 the first FAT one.
std::optional<DiskPart> FindPc98Partition(ByteSource& source, const HardDisk& disk, int number);

// Whether the 512 bytes at base are an MBR: the 0x55 0xAA mark and no FAT boot sector.
bool HasMbr(ByteSource& source, uint64_t base);

// The partition of the MBR at the disk's first byte (base) numbered number: 1 to 4 the
// primary entries, 5 on the logical drives of the first extended partition in chain order;
// with 0 the first FAT partition, primary entries first. Table sectors count unit bytes.
std::optional<DiskPart> FindMbrPartition(ByteSource& source, uint64_t base, uint64_t length,
                                         uint32_t unit, int number);

}  // namespace zonpel
