// Partition tables: the PC-98 table in a hard disk's sector 1, and the MBR with the logical
// drives of its first extended partition.
#include <string>

#include "images/boot_sector.h"
#include "images/image_fields.h"
#include "images/pc98_images.h"

namespace zonpel {

namespace {

inline constexpr size_t kPc98MaxEntries = 16;

inline constexpr size_t kMbrSize = 512;
inline constexpr int kPrimaryEntries = 4;
inline constexpr int kMaxLogicalDrives = kMaxPartitionNumber - kPrimaryEntries;

bool IsExtendedType(uint8_t type) { return type == 0x05 || type == 0x0F || type == 0x85; }

// The PC-98 table of a disk: its sector 1, as many entries as fit, at most 16.
struct Pc98Table {
  uint8_t Bytes[kPc98EntrySize * kPc98MaxEntries] = {};
  size_t Entries = 0;
};

bool ReadPc98Table(ByteSource& source, const HardDisk& disk, Pc98Table& table) {
  if (disk.Length < 2 * uint64_t{disk.SectorSize}) return false;
  size_t entries = disk.SectorSize / kPc98EntrySize;
  if (entries > kPc98MaxEntries) entries = kPc98MaxEntries;
  size_t size = entries * kPc98EntrySize;
  if (!ReadExactly(source, disk.Base + disk.SectorSize, table.Bytes, size)) return false;
  table.Entries = entries;
  return true;
}

// The part of the disk that entry (0-based) names, or nothing.
std::optional<DiskPart> Pc98Entry(const Pc98Table& table, const HardDisk& disk, size_t index) {
  if (index >= table.Entries) return std::nullopt;
  const uint8_t* e = table.Bytes + index * kPc98EntrySize;
  if (e[1] == 0) return std::nullopt;  // sid 0: no partition
  uint64_t track = uint64_t{disk.SectorsPerTrack};
  uint64_t cylinder = uint64_t{disk.Heads} * track;
  uint64_t first = le16(e + 10) * cylinder + uint64_t{e[9]} * track + e[8];
  uint64_t end = (uint64_t{le16(e + 14)} + 1) * cylinder;
  uint64_t sectors = disk.Length / disk.SectorSize;
  if (first >= sectors || end <= first) return std::nullopt;
  if (end > sectors) end = sectors;
  return DiskPart{first * disk.SectorSize, (end - first) * disk.SectorSize};
}

// An MBR-style entry at e whose sectors count from origin (in units): the part of the
// disk it names, when its type, first sector and count are set and it starts on the disk.
std::optional<DiskPart> MbrEntry(const uint8_t* e, uint64_t origin, uint64_t length,
                                 uint32_t unit) {
  uint64_t start = le32(e + 8), count = le32(e + 12);
  if (e[4] == 0 || start == 0 || count == 0) return std::nullopt;
  uint64_t first = (origin + start) * unit;
  if (first >= length) return std::nullopt;
  uint64_t bytes = count * unit;
  if (bytes > length - first) bytes = length - first;
  return DiskPart{first, bytes};
}

bool ReadMbr(ByteSource& source, uint64_t offset, uint8_t* sector) {
  return ReadExactly(source, offset, sector, kMbrSize) && sector[510] == 0x55 &&
         sector[511] == 0xAA;
}

}  // namespace

bool HasPc98Table(ByteSource& source, const HardDisk& disk) {
  Pc98Table table;
  if (!ReadPc98Table(source, disk, table)) return false;
  for (size_t i = 0; i < table.Entries; ++i) {
    if (Pc98Entry(table, disk, i)) return true;
  }
  return false;
}

std::optional<DiskPart> FindPc98Partition(ByteSource& source, const HardDisk& disk, int number) {
  Pc98Table table;
  if (number < 0 || !ReadPc98Table(source, disk, table)) return std::nullopt;
  if (number != 0) return Pc98Entry(table, disk, static_cast<size_t>(number - 1));
  for (size_t i = 0; i < table.Entries; ++i) {
    auto part = Pc98Entry(table, disk, i);
    if (part && IsPc98FatSystem(table.Bytes[i * kPc98EntrySize + 1])) return part;
  }
  return std::nullopt;
}

bool HasMbr(ByteSource& source, uint64_t base) {
  uint8_t sector[kMbrSize];
  BootSector boot;
  return ReadMbr(source, base, sector) && !ParseBootSector(sector, kMbrSize, boot);
}

std::optional<DiskPart> FindMbrPartition(ByteSource& source, uint64_t base, uint64_t length,
                                         uint32_t unit, int number) {
  uint8_t mbr[kMbrSize];
  if (number < 0 || number > kMaxPartitionNumber || unit == 0 || !ReadMbr(source, base, mbr)) {
    return std::nullopt;
  }
  const uint8_t* primary = mbr + kMbrTable;
  if (number >= 1 && number <= kPrimaryEntries) {
    return MbrEntry(primary + kMbrEntrySize * (number - 1), 0, length, unit);
  }
  if (number == 0) {
    for (int i = 0; i < kPrimaryEntries; ++i) {
      const uint8_t* e = primary + kMbrEntrySize * i;
      auto part = MbrEntry(e, 0, length, unit);
      if (part && IsMbrFatType(e[4])) return part;
    }
  }

  // The logical drives: a chain of extended boot records inside the first extended
  // partition, each with its drive (counted from the record) and a link to the next
  // (counted from the extended partition's start).
  std::optional<DiskPart> extended;
  for (int i = 0; i < kPrimaryEntries && !extended; ++i) {
    const uint8_t* e = primary + kMbrEntrySize * i;
    if (IsExtendedType(e[4])) extended = MbrEntry(e, 0, length, unit);
  }
  if (!extended) return std::nullopt;
  const uint64_t extendedStart = extended->Start / unit;
  const uint64_t extendedUnits = extended->Length / unit;
  uint64_t record = extendedStart;
  uint8_t ebr[kMbrSize];
  // At most 64 records, repeated ones included, so a chain that loops ends too.
  for (int k = 0; k < kMaxLogicalDrives; ++k) {
    if (!ReadMbr(source, base + record * unit, ebr)) return std::nullopt;
    const uint8_t* drive = ebr + kMbrTable;
    auto part = MbrEntry(drive, record, length, unit);
    if (number == kPrimaryEntries + 1 + k) return part;
    if (number == 0 && part && IsMbrFatType(drive[4])) return part;
    uint64_t link = le32(ebr + kMbrTable + kMbrEntrySize + 8);
    if (link == 0 || link >= extendedUnits) return std::nullopt;
    record = extendedStart + link;
  }
  return std::nullopt;
}

namespace {

// "sectors 528-1055 (528 sectors)" of part in units of unit bytes.
std::string Extent(const DiskPart& part, uint64_t unit) {
  uint64_t first = part.Start / unit, count = part.Length / unit;
  std::string text = "sectors " + std::to_string(first);
  if (count > 1) {
    text += '-';
    text += std::to_string(first + count - 1);
  }
  return text + " (" + std::to_string(count) + (count == 1 ? " sector)" : " sectors)");
}

bool Same(const std::optional<DiskPart>& a, const DiskPart& b) {
  return a && a->Start == b.Start && a->Length == b.Length;
}

void NoteMbr(ByteSource& source, const HardDisk& disk, uint32_t unit,
             const std::optional<DiskPart>& chosen, DiskImage& image) {
  uint8_t mbr[kMbrSize];
  if (unit == 0 || !ReadMbr(source, disk.Base, mbr)) return;
  image.AddNote("partition table", "MBR");
  std::optional<DiskPart> extended;
  for (int i = 0; i < kPrimaryEntries; ++i) {
    const uint8_t* e = mbr + kMbrTable + kMbrEntrySize * i;
    auto part = MbrEntry(e, 0, disk.Length, unit);
    if (!part) continue;
    if (IsExtendedType(e[4]) && !extended) extended = part;
    image.AddNote("partition " + std::to_string(i + 1),
                  "type " + NoteHex(e[4]) + (e[0] == 0x80 ? ", active" : "") + ", " +
                      Extent(*part, unit) + (Same(chosen, *part) ? ", the drive" : ""));
  }
  if (!extended) return;
  const uint64_t extendedStart = extended->Start / unit;
  const uint64_t extendedUnits = extended->Length / unit;
  uint64_t record = extendedStart;
  uint8_t ebr[kMbrSize];
  for (int k = 0; k < kMaxLogicalDrives; ++k) {
    if (!ReadMbr(source, disk.Base + record * unit, ebr)) return;
    const uint8_t* drive = ebr + kMbrTable;
    if (auto part = MbrEntry(drive, record, disk.Length, unit)) {
      image.AddNote("partition " + std::to_string(kPrimaryEntries + 1 + k),
                    "type " + NoteHex(drive[4]) + ", logical, " + Extent(*part, unit) +
                        (Same(chosen, *part) ? ", the drive" : ""));
    }
    uint64_t link = le32(ebr + kMbrTable + kMbrEntrySize + 8);
    if (link == 0 || link >= extendedUnits) return;
    record = extendedStart + link;
  }
}

}  // namespace

void NotePartitions(ByteSource& source, const HardDisk& disk, uint32_t unit,
                    const std::optional<DiskPart>& chosen, DiskImage& image) {
  Pc98Table table;
  if (!HasPc98Table(source, disk) || !ReadPc98Table(source, disk, table)) {
    NoteMbr(source, disk, unit, chosen, image);
    return;
  }
  image.AddNote("partition table", "PC-98");
  for (size_t i = 0; i < table.Entries; ++i) {
    auto part = Pc98Entry(table, disk, i);
    if (!part) continue;
    const uint8_t* e = table.Bytes + i * kPc98EntrySize;
    size_t n = 16;
    while (n > 0 && (e[16 + n - 1] == ' ' || e[16 + n - 1] == 0)) --n;
    std::string note = "partition " + std::to_string(i + 1);
    image.AddNote(note, "mid " + NoteHex(e[0]) + ", sid " + NoteHex(e[1]) + ", " +
                            Extent(*part, disk.SectorSize) +
                            (Same(chosen, *part) ? ", the drive" : ""));
    // The blank and the word apart: " name" whole is put together by the optimiser from
    // " nam" and "e", which lintian reads in the program's bytes as a misspelt word.
    note += ' ';
    note += "name";
    image.AddNote(note, std::string(reinterpret_cast<const char*>(e + 16), n), true);
  }
}

}  // namespace zonpel
