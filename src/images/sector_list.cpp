// Reading sectors that carry their own size and status.
#include "images/sector_list.h"

#include <algorithm>
#include <map>
#include <string>

#include "images/image_fields.h"

namespace zonpel {

void SortTrack(std::vector<ListedSector>& sectors, size_t first) {
  std::stable_sort(
      sectors.begin() + static_cast<std::ptrdiff_t>(first), sectors.end(),
      [](const ListedSector& a, const ListedSector& b) { return a.Number < b.Number; });
}

namespace {

// The value of most of the sectors [begin, end) by field, the lowest of them on a tie.
template <typename Field>
auto MostOf(const ListedSector* begin, const ListedSector* end, Field field) {
  std::map<decltype(field(*begin)), size_t> counts;
  for (const ListedSector* s = begin; s != end; ++s) ++counts[field(*s)];
  auto best = counts.begin();
  for (auto it = counts.begin(); it != counts.end(); ++it) {
    if (it->second > best->second) best = it;
  }
  return best->first;
}

const char* StatusName(uint8_t status) {
  switch (status) {
    case 0xA0:
      return "ID CRC error";
    case 0xB0:
      return "CRC error";
    case 0xE0:
      return "no address mark";
    case 0xF0:
      return "no data mark";
    default:
      return "unreadable";
  }
}

// The line of one track's sectors [begin, end) of a file of fileSize bytes.
std::string TrackLine(const ListedSector* begin, const ListedSector* end, uint64_t fileSize) {
  const uint16_t track = begin->Track;
  const uint8_t cylinder = static_cast<uint8_t>(track / 2), head = static_cast<uint8_t>(track % 2);
  uint8_t low = begin->Number, high = begin->Number;
  for (const ListedSector* s = begin; s != end; ++s) {
    if (s->Number < low) low = s->Number;
    if (s->Number > high) high = s->Number;
  }
  const uint32_t size = MostOf(begin, end, [](const ListedSector& s) { return s.DataSize; });
  const bool single = MostOf(begin, end, [](const ListedSector& s) { return s.SingleDensity; });
  std::string line =
      std::to_string(end - begin) + (end - begin == 1 ? " sector, R " : " sectors, R ");
  line += std::to_string(low);
  if (high != low) line += "-" + std::to_string(high);
  line += ", size " + std::to_string(size);
  if (single) line += ", single density";
  bool seen[256] = {};
  for (const ListedSector* s = begin; s != end; ++s) {
    std::string odd;
    // A second sector of the same R in one track, as some copy protections lay down.
    if (seen[s->Number]) odd = "ID repeated";
    seen[s->Number] = true;
    auto add = [&odd](const std::string& what) { odd += (odd.empty() ? "" : ", ") + what; };
    if (s->Cylinder != cylinder || s->Head != head) {
      add("ID C " + std::to_string(s->Cylinder) + " H " + std::to_string(s->Head));
    }
    if (s->DataSize != size) add("size " + std::to_string(s->DataSize));
    if (s->SingleDensity != single) add(s->SingleDensity ? "single density" : "double density");
    if (s->Deleted) add("deleted");
    if (s->Status != kFdcStatusNormal) {
      add("status " + NoteHex(s->Status, false) + " (" + StatusName(s->Status) + ")");
    }
    if (s->Copies > 1) add("stored " + std::to_string(s->Copies) + " times");
    // Its data cut off by the end of the file: the read fails, as for a stored error.
    const uint64_t dataEnd = s->DataOffset + s->DataSize;
    if (s->DataSize != 0 && (dataEnd < s->DataOffset || dataEnd > fileSize)) {
      add("no data in the file");
    }
    if (!odd.empty()) line += "; R " + std::to_string(s->Number) + ": " + odd;
  }
  return line;
}

}  // namespace

std::vector<ImageNote> SectorListImage::Notes() const {
  std::vector<ImageNote> notes = DiskImage::Notes();
  for (size_t first = 0; first < sectors_.size();) {
    size_t end = first + 1;
    while (end < sectors_.size() && sectors_[end].Track == sectors_[first].Track) ++end;
    const ListedSector* begin = sectors_.data() + first;
    notes.push_back(
        {"track " + std::to_string(begin->Track / 2) + "/" + std::to_string(begin->Track % 2),
         TrackLine(begin, sectors_.data() + end, source_.Size()), false, true});
    first = end;
  }
  return notes;
}

uint32_t SectorListImage::SectorSize(uint32_t sector) const {
  return sector < sectors_.size() ? sectors_[sector].DataSize : 0;
}

SectorRead SectorListImage::ReadSector(uint32_t sector, uint32_t size, uint8_t* buffer,
                                       size_t bufferSize) {
  if (sector >= sectors_.size()) return {0, false, ReadFailure::PastEnd};
  const ListedSector& s = sectors_[sector];
  if (s.Status != kFdcStatusNormal && s.Status != kFdcStatusDataCrcError) {
    return {0, false, ReadFailure::BadStatus, 0, s.Status};
  }
  uint64_t end = s.DataOffset + s.DataSize;
  if (s.DataSize == 0 || end < s.DataOffset || end > source_.Size()) {
    return {0, false, ReadFailure::NoData};
  }
  // A forced size reads the sector's first bytes; more than it holds delivers all of it
  // and fails, like the short last sector of a raw image.
  if (size == 0) size = s.DataSize;
  size_t want = size < s.DataSize ? size : s.DataSize;
  if (bufferSize < want) want = bufferSize;
  ByteRead read = source_.ReadAt(s.DataOffset, buffer, want);
  if (read.Got == size && s.Status == kFdcStatusNormal) return {read.Got, true};
  if (read.Got == want && s.Status == kFdcStatusDataCrcError) {
    return {read.Got, false, ReadFailure::CrcError, 0, s.Status};
  }
  return FailedRead(read.Got, want, size, bufferSize, read.Error);
}

}  // namespace zonpel
