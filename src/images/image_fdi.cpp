// FDI floppy images: a 32-byte header (the shape that HDI shares) then raw sectors.
#include <string>

#include "images/image_fields.h"
#include "images/image_formats.h"
#include "images/pc98_images.h"

namespace zonpel {

// Accepts a header only when its sizes agree with the file and with each other; the FDI and HDI
// openers both rely on this. For example, 1024-byte sectors, 8 a track, 2 heads and 77 cylinders
// need a data size of 1261568, and with a header size of 4096 a file of exactly 1265664 bytes.
std::optional<FdiHeader> ReadFdiHeader(ByteSource& source) {
  uint8_t h[FdiHeader::kSize];
  if (source.Size() < sizeof h || !ReadExactly(source, 0, h, sizeof h)) return std::nullopt;
  FdiHeader header;
  header.Type = le32(h + 4);
  header.HeaderSize = le32(h + 8);
  header.DataSize = le32(h + 12);
  header.SectorSize = le32(h + 16);
  header.Sectors = le32(h + 20);
  header.Heads = le32(h + 24);
  header.Cylinders = le32(h + 28);
  if (header.HeaderSize < sizeof h || header.HeaderSize + header.DataSize != source.Size()) {
    return std::nullopt;
  }
  // Without this test, a zero field together with a data size of 0 would pass the product check
  // below.
  if (header.SectorSize == 0 || header.Sectors == 0 || header.Heads == 0 || header.Cylinders == 0) {
    return std::nullopt;
  }
  // One factor at a time, so that a lying header cannot overflow the product.
  uint64_t product = header.SectorSize;
  if (!MultiplyWithin(product, header.Sectors, header.DataSize) ||
      !MultiplyWithin(product, header.Heads, header.DataSize) ||
      !MultiplyWithin(product, header.Cylinders, header.DataSize) || product != header.DataSize) {
    return std::nullopt;
  }
  return header;
}

// The prefix keeps the names apart: FDI passes "fdi" and HDI passes "hdi" for the same header
// fields.
std::vector<ImageNote> FdiNotes(const std::string& prefix, const FdiHeader& header) {
  return {
      {prefix + " type", NoteHex(header.Type)},
      {prefix + " data offset", std::to_string(header.HeaderSize)},
      {prefix + " data size", std::to_string(header.DataSize)},
      {prefix + " sector size", std::to_string(header.SectorSize)},
      {prefix + " sectors per track", std::to_string(header.Sectors)},
      {prefix + " heads", std::to_string(header.Heads)},
      {prefix + " cylinders", std::to_string(header.Cylinders)},
  };
}

std::unique_ptr<DiskImage> MakeFdiImage(const ImageFile& file) {
  if (file.BlockDevice) return nullptr;
  std::optional<FdiHeader> header = ReadFdiHeader(*file.Source);
  // The size limit here must match the one in IsFdiImage, or the probe and the opener would
  // disagree about a file.
  if (!header || header->SectorSize > 0xFFFF) return nullptr;
  std::unique_ptr<DiskImage> image =
      MakeRangeImage(*file.Source, header->HeaderSize, header->DataSize,
                     static_cast<uint32_t>(header->SectorSize), ImageKind::Fdi, false);
  image->AddNotes(FdiNotes("fdi", *header));
  return image;
}

namespace {

// Whether the header alone says that the file is of this format.
bool IsFdiImage(const ImageFile& file) {
  if (file.BlockDevice) return false;
  std::optional<FdiHeader> header = ReadFdiHeader(*file.Source);
  return header && header->SectorSize <= 0xFFFF;
}

}  // namespace

// FindDisk is null because OpenContainer takes the floppy path whenever OpenFloppy is set. HDI
// stands earlier in the format table, so FindHdiDisk gets the first look at a header of this
// shape.
extern const ImageFormat kFdiFormat = {ImageKind::Fdi, MakeFdiImage, nullptr, IsFdiImage};

}  // namespace zonpel
