// The dump lines of one sector, made by the dump's own line code: address, cells and
// character column, byte for byte as `zonpel A: -Bn -L1` writes them (in Shift_JIS, before
// the console shows them).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/run_state.h"

namespace zonpel {

class SectorLines {
 public:
  explicit SectorLines(DosServices& dos);
  ~SectorLines();

  // Formats sector's lines from the first size bytes of data (a whole sector of
  // sectorSize bytes, at most kSectorBufferSize), with the character column of code, or
  // 64 characters a line without cells when chars is true. The addresses are the dump's:
  // the sector's byte offset in 16-byte units, wrapping at 16 bits.
  void Format(uint32_t sector, const uint8_t* data, size_t size, uint16_t sectorSize, CharCode code,
              bool chars);
  // No lines (a sector that could not be read).
  void Clear() { starts_.clear(); }

  size_t Count() const { return starts_.size(); }
  // Line i's bytes, without its CR LF.
  std::string_view Line(size_t i) const;

  // The lines a sector of sectorSize bytes takes.
  static size_t LinesOf(uint16_t sectorSize, bool chars) {
    size_t per = chars ? kLineChars : 16;
    return (sectorSize + per - 1) / per;
  }

 private:
  class Collect;
  RunState run_;
  std::unique_ptr<Collect> sink_;
  std::unique_ptr<TextStream> stream_;
  std::vector<size_t> starts_;  // where each line starts in the sink's bytes
};

}  // namespace zonpel
