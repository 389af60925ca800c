// The stream of sectors searched a window at a time: the bytes of the last few sectors and
// what is carried over from before them, so that a match may start in one sector and end in
// a later one.
#include "map/text_search.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "text/shift_jis.h"

namespace zonpel {

namespace {

// The bytes read at once: many sectors per read, as a search of a whole disk needs.
constexpr size_t kWindowBytes = 256 * 1024;

// Where a text starts in a run of bytes. The text's first and last bytes are looked for 16
// places at a time (the compiler's vectors: SSE2 or NEON), and only where both stand is the
// rest compared. A scan that stops at each first byte alone would stop at every other byte
// of Japanese text, where a lead such as 0x82 stands at every other place.
class Finder {
 public:
  explicit Finder(std::string_view pattern)
      : pattern_(reinterpret_cast<const uint8_t*>(pattern.data())), size_(pattern.size()) {}

  // Calls found(pos) for each pos from 0 to size - the text's size where the text starts in
  // bytes, in order.
  template <typename Found>
  void Each(const uint8_t* bytes, size_t size, Found&& found) const {
    if (size_ == 0 || size < size_) return;
    const size_t last = size - size_;  // the last place where the text may start
    if (size_ == 1) {
      for (const uint8_t* p = bytes; p <= bytes + last; ++p) {
        p = static_cast<const uint8_t*>(std::memchr(p, pattern_[0], bytes + size - p));
        if (p == nullptr) return;
        found(static_cast<size_t>(p - bytes));
      }
      return;
    }
    using Lanes = char __attribute__((vector_size(kLanes)));
    Lanes first, end;
    for (size_t k = 0; k < kLanes; ++k) {
      first[k] = static_cast<char>(pattern_[0]);
      end[k] = static_cast<char>(pattern_[size_ - 1]);
    }
    size_t pos = 0;
    for (; pos + kLanes - 1 <= last; pos += kLanes) {
      Lanes a, b;
      std::memcpy(&a, bytes + pos, kLanes);
      std::memcpy(&b, bytes + pos + size_ - 1, kLanes);
      const Lanes both = (a == first) & (b == end);
      uint64_t halves[kLanes / 8];
      std::memcpy(halves, &both, kLanes);
      if ((halves[0] | halves[1]) == 0) continue;
      for (size_t k = 0; k < kLanes; ++k) {
        if (both[k] != 0 && std::memcmp(bytes + pos + k + 1, pattern_ + 1, size_ - 2) == 0) {
          found(pos + k);
        }
      }
    }
    for (; pos <= last; ++pos) {
      if (bytes[pos] == pattern_[0] && std::memcmp(bytes + pos, pattern_, size_) == 0) found(pos);
    }
  }

 private:
  static constexpr size_t kLanes = 16;
  const uint8_t* pattern_;
  size_t size_;
};

// A stretch of the window that holds sectors of one size, one after another.
struct Stretch {
  int64_t At;  // where in the window its first sector starts (before 0: cut off in front)
  uint32_t Sector;
  uint32_t SectorSize;
  uint32_t Count;
};

class Search {
 public:
  Search(std::string_view pattern, const std::function<void(uint32_t, uint32_t)>& found)
      : pattern_(pattern),
        finder_(pattern),
        found_(found),
        window_(pattern.size() - 1 + kWindowBytes) {}

  uint8_t* Room() { return window_.data() + used_; }
  size_t RoomSize() const { return window_.size() - used_; }

  // The bytes just put at Room are count sectors of size bytes from sector on.
  void Took(uint32_t sector, uint32_t size, uint32_t count) {
    if (count == 0 || size == 0) return;
    if (!stretches_.empty()) {
      Stretch& s = stretches_.back();
      if (s.SectorSize == size && s.Sector + s.Count == sector &&
          s.At + int64_t{s.SectorSize} * s.Count == static_cast<int64_t>(used_)) {
        s.Count += count;
        used_ += size_t{size} * count;
        return;
      }
    }
    stretches_.push_back({static_cast<int64_t>(used_), sector, size, count});
    used_ += size_t{size} * count;
  }

  // Finds the matches in the window, then keeps only its last pattern-size - 1 bytes.
  void Scan() {
    const size_t n = pattern_.size();
    finder_.Each(window_.data(), used_, [&](size_t pos) { Place(pos); });
    size_t keep = used_ < n - 1 ? used_ : n - 1;
    size_t cut = used_ - keep;
    std::memmove(window_.data(), window_.data() + cut, keep);
    used_ = keep;
    size_t drop = 0;
    for (Stretch& s : stretches_) {
      s.At -= static_cast<int64_t>(cut);
      if (s.At + int64_t{s.SectorSize} * s.Count <= 0) ++drop;
    }
    stretches_.erase(stretches_.begin(), stretches_.begin() + static_cast<long>(drop));
  }

  // Nothing before an unreadable sector joins what comes after it.
  void Break() {
    used_ = 0;
    stretches_.clear();
  }

 private:
  void Place(size_t pos) {
    for (const Stretch& s : stretches_) {
      int64_t end = s.At + int64_t{s.SectorSize} * s.Count;
      if (static_cast<int64_t>(pos) >= end) continue;
      uint64_t into = static_cast<uint64_t>(static_cast<int64_t>(pos) - s.At);
      found_(s.Sector + static_cast<uint32_t>(into / s.SectorSize),
             static_cast<uint32_t>(into % s.SectorSize));
      return;
    }
  }

  std::string_view pattern_;
  Finder finder_;
  const std::function<void(uint32_t, uint32_t)>& found_;
  std::vector<uint8_t> window_;
  size_t used_ = 0;
  std::vector<Stretch> stretches_;
};

}  // namespace

void SearchSectors(SectorSource& source, uint32_t first, uint32_t last, std::string_view pattern,
                   const std::function<void(uint32_t sector, uint32_t offset)>& found,
                   const std::function<void(uint32_t first, uint32_t last)>& unreadable) {
  if (pattern.empty() || first > last) return;
  Search search(pattern, found);
  uint32_t badFrom = 0, badCount = 0;
  auto sayBad = [&] {
    if (badCount != 0) unreadable(badFrom, badFrom + badCount - 1);
    badCount = 0;
  };
  // The size of the sectors so far; a read that delivers a different total is read again
  // one sector at a time, as images with sectors of their own sizes need.
  uint32_t size = 0;
  uint64_t s = first;
  bool ended = false;
  while (s <= last && !ended) {
    uint64_t left = uint64_t{last} - s + 1;
    uint32_t count =
        size == 0 ? 1 : static_cast<uint32_t>(std::min<uint64_t>(left, kWindowBytes / size));
    if (count == 0) count = 1;
    uint32_t sector = static_cast<uint32_t>(s);
    SectorsRead r = count > 1 ? source.Read(sector, count, search.Room(), search.RoomSize())
                              : SectorsRead{SectorStatus::Failed, 0};
    if (count > 1 && r.Status == SectorStatus::Ok && r.Delivered == size_t{size} * count) {
      sayBad();
      search.Took(sector, size, count);
      search.Scan();
      s += count;
      continue;
    }
    // One sector at a time through this piece.
    for (uint32_t i = 0; i < count; ++i) {
      SectorsRead one = source.Read(sector + i, 1, search.Room(), search.RoomSize());
      if (one.Status == SectorStatus::PastEnd || one.Status == SectorStatus::NoDrive) {
        ended = true;
        break;
      }
      if (one.Status != SectorStatus::Ok || one.Delivered == 0) {
        search.Scan();
        search.Break();
        if (badCount != 0 && badFrom + badCount != sector + i) sayBad();
        if (badCount == 0) badFrom = sector + i;
        ++badCount;
        continue;
      }
      sayBad();
      size = static_cast<uint32_t>(one.Delivered);
      search.Took(sector + i, size, 1);
      if (search.RoomSize() < kWindowBytes / 2) search.Scan();
    }
    search.Scan();
    s += count;
  }
  search.Scan();
  sayBad();
}

bool ShiftJisToJis(std::string_view shiftJis, std::string& jis) {
  for (size_t i = 0; i < shiftJis.size(); ++i) {
    uint8_t c1 = static_cast<uint8_t>(shiftJis[i]);
    if (c1 < 0x80) {
      jis += static_cast<char>(c1);
      continue;
    }
    // JIS X 0208 has the leads up to 0xEF only.
    if (!IsShiftJisLead(c1) || c1 > 0xEF || i + 1 >= shiftJis.size()) return false;
    uint8_t c2 = static_cast<uint8_t>(shiftJis[++i]);
    if (!IsShiftJisTrail(c2)) return false;
    unsigned row = (c1 <= 0x9F ? c1 - 0x81u : c1 - 0xC1u) * 2;
    unsigned j1, j2;
    if (c2 >= 0x9F) {
      j1 = row + 0x22;
      j2 = c2 - 0x7Eu;
    } else {
      j1 = row + 0x21;
      j2 = c2 - 0x1Fu - (c2 >= 0x80 ? 1u : 0u);
    }
    jis += static_cast<char>(j1);
    jis += static_cast<char>(j2);
  }
  return true;
}

}  // namespace zonpel
