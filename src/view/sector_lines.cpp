// A sector's dump lines through PrintDumpPage into memory, cut at their CR LF.
#include "view/sector_lines.h"

#include <algorithm>
#include <cstring>

#include "render/dump_line.h"

namespace zonpel {

// Receives what stream_ writes: Format empties bytes before a sector and cuts it into lines
// afterwards.
class SectorLines::Collect : public ByteSink {
 public:
  void Put(const uint8_t* data, size_t size) override {
    bytes.append(reinterpret_cast<const char*>(data), size);
  }
  std::string bytes;
};

// The members are built in the header's order, so the sink exists when stream_ binds to it and is
// destroyed after it.
SectorLines::SectorLines(DosServices& dos)
    : run_(dos), sink_(std::make_unique<Collect>()), stream_(std::make_unique<TextStream>(*sink_)) {
  // The longest sector's lines: 128 hex lines of 79 bytes.
  sink_->bytes.reserve(kSectorBufferSize / 16 * (kHexLineChars + 2));
  starts_.reserve(kSectorBufferSize / 16);
}

// Defined here because unique_ptr needs Collect complete to delete it.
SectorLines::~SectorLines() = default;

void SectorLines::Format(uint32_t sector, const uint8_t* data, size_t size, uint16_t sectorSize,
                         CharCode code, bool chars) {
  sectorSize = std::min<uint16_t>(sectorSize, kSectorBufferSize);
  // Where data falls short of the sector, the rest reads as zero, not as the sector formatted
  // before.
  run_.Buffer.fill(0);
  std::memcpy(run_.Buffer.data(), data, std::min<size_t>(size, sectorSize));
  run_.Settings.CellWidth = chars ? 4 : 1;
  run_.Settings.Code = code;
  run_.Settings.PageMode = 0;
  run_.Settings.DumpOutput = stream_.get();
  run_.Geometry.BytesPerSector = sectorSize;
  // With 512-byte sectors, sector 0x800 gives 32 * 0x800 = 0x10000, which wraps to 0.
  run_.LineAddress = static_cast<uint16_t>(uint32_t{sectorSize} / 16u * sector);
  sink_->bytes.clear();
  const size_t lines = LinesOf(sectorSize, chars);
  // 512 bytes take 32 hex lines, so 2 pages; at 64 characters a line they take 8, still 1 page.
  const auto pages = static_cast<uint16_t>((lines + 15) / 16);
  for (uint16_t page = 1; page <= pages; ++page) PrintDumpPage(run_, page);
  stream_->Flush();
  starts_.clear();
  const std::string& bytes = sink_->bytes;
  for (size_t at = 0; at < bytes.size();) {
    starts_.push_back(at);
    size_t end = bytes.find('\n', at);
    if (end == std::string::npos) break;
    at = end + 1;
  }
}

// i must be below Count(). The result points into the sink's bytes, so it does not outlast the
// next Format.
std::string_view SectorLines::Line(size_t i) const {
  const std::string& bytes = sink_->bytes;
  size_t start = starts_[i];
  size_t end = i + 1 < starts_.size() ? starts_[i + 1] : bytes.size();
  std::string_view line(bytes.data() + start, end - start);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  return line;
}

}  // namespace zonpel
