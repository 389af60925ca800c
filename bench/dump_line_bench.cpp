// Times the dump line alone: every line of a 65535-sector, 512-byte-sector dump, formatted
// and written through a text stream to /dev/null, under each character code and layout.
// Not part of the build; made by hand against the core library of a build directory:
//   g++ -std=c++20 -O2 -Isrc bench/dump_line_bench.cpp build/libzonpel_core.a -o dump_line_bench
// The sector holds random bytes, the hardest case for the filters.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <random>

#include "core/run_state.h"
#include "core/services.h"
#include "render/dump_line.h"

namespace {

using namespace zonpel;

struct FdSink : ByteSink {
  int fd;
  explicit FdSink(int f) : fd(f) {}
  void Put(const uint8_t* data, size_t size) override {
    while (size > 0) {
      ssize_t n = write(fd, data, size);
      if (n <= 0) return;
      data += n;
      size -= static_cast<size_t>(n);
    }
  }
};

// Only the console is used, for page mode's fillers, which this run never prints.
class NullDos : public DosServices {
 public:
  explicit NullDos(TextStream& console) : console_(console) {}
  int AbsoluteDiskRead(uint8_t, uint16_t, uint16_t, uint8_t*, size_t) override { return 1; }
  DriveSpace QueryDriveSpace(uint8_t) override { return {kNoSuchDrive, 0, 0, 0}; }
  void WaitKey() override {}
  TextStream& Console() override { return console_; }
  TextStream* OpenOutputFile(const char*) override { return nullptr; }
  void CloseOutputFile(TextStream*) override {}

 private:
  TextStream& console_;
};

}  // namespace

int main() {
  int fd = open("/dev/null", O_WRONLY);
  FdSink sink(fd);
  TextStream output(sink);
  TextStream console(sink);
  NullDos dos(console);
  RunState run(dos);
  run.Settings.DumpOutput = &output;
  run.Geometry.BytesPerSector = 512;
  std::mt19937 random(7);
  for (uint8_t& b : run.Buffer) b = static_cast<uint8_t>(random());

  const char* codes[] = {"ascii", "shift_jis", "jis"};
  for (uint16_t width : {1, 4}) {
    for (int code = 0; code < 3; ++code) {
      run.Settings.CellWidth = width;
      run.Settings.Code = static_cast<CharCode>(code);
      uint16_t pages = width == 1 ? 2 : 1;
      // The best of a few rounds, the machine being shared.
      double seconds = 1e9;
      for (int round = 0; round < 5; ++round) {
        auto start = std::chrono::steady_clock::now();
        for (unsigned sector = 0; sector < 65535; ++sector) {
          for (uint16_t page = 1; page <= pages; ++page)
            for (uint16_t slot = 0; slot < 16; ++slot) PrintDumpLine(run, page, slot);
        }
        output.Flush();
        double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (t < seconds) seconds = t;
      }
      std::printf("layout %s, %-9s: %.3f s for 32 MiB (%.1f ns per 16 bytes)\n",
                  width == 1 ? "hex " : "-C  ", codes[code], seconds,
                  seconds * 1e9 / (65535.0 * 32));
    }
  }
  close(fd);
  return 0;
}
