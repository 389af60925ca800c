// DosServices whose drive A: is bytes in memory, cut into sectors of one size, for the tests
// and the fuzz target of --list and --copy: a read past the end fails as past the drive's
// end, and nothing else of the services does anything.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/services.h"
#include "core/text_stream.h"

namespace zonpel::testing {

class MemoryDos : public DosServices {
 public:
  MemoryDos(const uint8_t* data, size_t size, uint32_t sectorSize)
      : data_(data), size_(size), sectorSize_(sectorSize), console_(sink_) {}
  int AbsoluteDiskRead(uint8_t, uint16_t, uint16_t, uint8_t*, size_t) override { return 1; }
  DriveSpace QueryDriveSpace(uint8_t) override { return {kNoSuchDrive, 0, 0, 0}; }
  void WaitKey() override {}
  TextStream& Console() override { return console_; }
  TextStream* OpenOutputFile(const char*) override { return nullptr; }
  bool CloseOutputFile(TextStream*) override { return true; }
  SectorsRead ReadSectors(uint8_t drive, uint32_t first, uint32_t count, uint8_t* buffer,
                          size_t bufferSize) override {
    if (drive != 0) return {};
    SectorsRead r{SectorStatus::Ok, 0, 0};
    for (uint32_t i = 0; i < count; ++i) {
      const uint64_t at = (uint64_t{first} + i) * sectorSize_;
      if (at + sectorSize_ > size_) return {SectorStatus::PastEnd, r.Delivered, i};
      if (r.Delivered + sectorSize_ > bufferSize) return {SectorStatus::Failed, r.Delivered, i};
      std::copy(data_ + at, data_ + at + sectorSize_, buffer + r.Delivered);
      r.Delivered += sectorSize_;
    }
    r.Whole = count;
    return r;
  }

 private:
  class NoSink : public ByteSink {
   public:
    void Put(const uint8_t*, size_t) override {}
  };
  const uint8_t* data_;
  size_t size_;
  uint32_t sectorSize_;
  NoSink sink_;
  TextStream console_;
};

}  // namespace zonpel::testing
