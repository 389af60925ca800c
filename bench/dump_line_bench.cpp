// Google Benchmark of the dump line alone: the lines of one sector, formatted into a text
// stream whose sink drops them, under each character code and layout. Every iteration draws
// a fresh random sector, so that the branch predictor cannot learn one; a Shift_JIS text
// case shows Japanese text at a new offset each time. Two cases take the lines through the
// UTF-8 console's conversion as well, and one times making its tables. Not a test; built on
// request:
//
//   cmake --build build --target dump_line_bench && build/dump_line_bench
//
// Items are bytes of the sector, so the rate is the dump's speed over the drive's bytes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "core/run_state.h"
#include "core/services.h"
#include "host_posix/utf8_sink.h"
#include "render/dump_line.h"
#include "render/filters.h"

namespace {

using namespace zonpel;

// Takes the stream's blocks and drops them.
struct DropSink : ByteSink {
  void Put(const uint8_t* data, size_t size) override { benchmark::DoNotOptimize(data + size); }
};

// Only the console is used, for page mode's fillers, which these runs never print.
class NullDos : public DosServices {
 public:
  explicit NullDos(TextStream& console) : console_(console) {}
  int AbsoluteDiskRead(uint8_t, uint16_t, uint16_t, uint8_t*, size_t) override { return 1; }
  DriveSpace QueryDriveSpace(uint8_t) override { return {kNoSuchDrive, 0, 0, 0}; }
  void WaitKey() override {}
  TextStream& Console() override { return console_; }
  TextStream* OpenOutputFile(const char*) override { return nullptr; }
  bool CloseOutputFile(TextStream*) override { return true; }

 private:
  TextStream& console_;
};

// xorshift64*: cheap enough that a fresh sector costs little next to dumping it.
struct Random {
  uint64_t state = 0x9E3779B97F4A7C15;
  uint64_t Next() {
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return state * 0x2545F4914F6CDD1D;
  }
};

// Shift_JIS text: 日本語のテキスト、ｶﾀｶﾅ and ASCII 0123456789 ダンプの速さを測ります。
const std::string kText =
    "\x93\xfa\x96\x7b\x8c\xea\x82\xcc\x83\x65\x83\x4c\x83\x58\x83\x67\x81\x41\xb6\xc0\xb6\xc5"
    " and ASCII 0123456789 \x83\x5f\x83\x93\x83\x76\x82\xcc\x91\xac\x82\xb3\x82\xf0\x91\xaa"
    "\x82\xe8\x82\xdc\x82\xb7\x81\x42\r\n";

struct Setup {
  DropSink sink;
  // The dump's text goes to the sink, or through the UTF-8 console's conversion to it.
  std::unique_ptr<Utf8Sink> utf8;
  TextStream output;
  TextStream console{sink};
  NullDos dos{console};
  RunState run{dos};
  Random random;
  std::string text;

  Setup(uint16_t cellWidth, CharCode code, bool toUtf8 = false)
      : utf8(toUtf8 ? Utf8Sink::Make(sink) : nullptr),
        output(utf8 ? static_cast<ByteSink&>(*utf8) : sink) {
    run.Settings.DumpOutput = &output;
    run.Settings.CellWidth = cellWidth;
    run.Settings.Code = code;
    run.Geometry.BytesPerSector = 512;
    while (text.size() < 2 * 512) text += kText;
  }

  void RandomSector() {
    for (size_t i = 0; i < 512; i += 8) {
      uint64_t v = random.Next();
      std::memcpy(run.Buffer.data() + i, &v, 8);
    }
  }

  void TextSector() {
    size_t at = random.Next() % kText.size();
    std::memcpy(run.Buffer.data(), text.data() + at, 512);
  }

  void DumpSector() {
    uint16_t pages = run.Settings.CellWidth == 1 ? 2 : 1;
    for (uint16_t page = 1; page <= pages; ++page)
      for (uint16_t slot = 0; slot < 16; ++slot) PrintDumpLine(run, page, slot);
  }
};

void Dump(benchmark::State& state, uint16_t cellWidth, CharCode code, bool text,
          bool toUtf8 = false) {
  Setup s(cellWidth, code, toUtf8);
  for (auto _ : state) {
    if (text) {
      s.TextSector();
    } else {
      s.RandomSector();
    }
    s.DumpSector();
  }
  s.output.Flush();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 512);
}

// Whole pages of a sector, as the dump pass prints them (four lines filtered at a time).
void Page(benchmark::State& state, CharCode code, bool text) {
  Setup s(1, code);
  for (auto _ : state) {
    if (text) {
      s.TextSector();
    } else {
      s.RandomSector();
    }
    PrintDumpPage(s.run, 1);
    PrintDumpPage(s.run, 2);
  }
  s.output.Flush();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 512);
}

// The filter of four hex lines alone, over the eight pieces of a random sector; with
// withoutAvx2, the way of a processor that lacks it.
void FilterFour(benchmark::State& state, CharCode code, bool withoutAvx2) {
  Setup s(1, code);
  LineText four;
  for (auto _ : state) {
    s.RandomSector();
    for (size_t piece = 0; piece < 512; piece += 64) {
      const uint8_t* bytes = s.run.Buffer.data() + piece;
      if (withoutAvx2) {
        FilterFourHexLinesWithoutAvx2(code, bytes, four);
      } else {
        FilterFourHexLines(code, bytes, four);
      }
      benchmark::DoNotOptimize(four.data());
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 512);
}

// The cost of drawing the sectors alone, to take from the others.
void DrawOnly(benchmark::State& state, bool text) {
  Setup s(1, CharCode::ShiftJis);
  for (auto _ : state) {
    if (text) {
      s.TextSector();
    } else {
      s.RandomSector();
    }
    benchmark::DoNotOptimize(s.run.Buffer.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 512);
}

// Making the UTF-8 console's conversion: its tables, built once per run.
void MakeUtf8Sink(benchmark::State& state) {
  DropSink sink;
  for (auto _ : state) benchmark::DoNotOptimize(Utf8Sink::Make(sink));
}

BENCHMARK(MakeUtf8Sink)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DrawOnly, random, false);
BENCHMARK_CAPTURE(DrawOnly, text, true);
BENCHMARK_CAPTURE(Dump, hex_shift_jis_random, 1, CharCode::ShiftJis, false);
BENCHMARK_CAPTURE(Dump, hex_ascii_random, 1, CharCode::Ascii, false);
BENCHMARK_CAPTURE(Dump, hex_jis_random, 1, CharCode::Jis, false);
BENCHMARK_CAPTURE(Dump, chars_shift_jis_random, 4, CharCode::ShiftJis, false);
BENCHMARK_CAPTURE(Dump, chars_ascii_random, 4, CharCode::Ascii, false);
BENCHMARK_CAPTURE(Dump, chars_jis_random, 4, CharCode::Jis, false);
BENCHMARK_CAPTURE(Dump, hex_shift_jis_text, 1, CharCode::ShiftJis, true);
BENCHMARK_CAPTURE(Dump, hex_jis_text, 1, CharCode::Jis, true);
BENCHMARK_CAPTURE(Dump, chars_shift_jis_text, 4, CharCode::ShiftJis, true);
BENCHMARK_CAPTURE(Page, hex_shift_jis_random, CharCode::ShiftJis, false);
BENCHMARK_CAPTURE(Page, hex_jis_random, CharCode::Jis, false);
BENCHMARK_CAPTURE(Page, hex_shift_jis_text, CharCode::ShiftJis, true);
BENCHMARK_CAPTURE(Page, hex_jis_text, CharCode::Jis, true);
BENCHMARK_CAPTURE(FilterFour, shift_jis, CharCode::ShiftJis, false);
BENCHMARK_CAPTURE(FilterFour, jis, CharCode::Jis, false);
BENCHMARK_CAPTURE(FilterFour, jis_without_avx2, CharCode::Jis, true);
// The same lines converted for a UTF-8 console on their way out.
BENCHMARK_CAPTURE(Dump, hex_shift_jis_random_utf8, 1, CharCode::ShiftJis, false, true);
BENCHMARK_CAPTURE(Dump, hex_shift_jis_text_utf8, 1, CharCode::ShiftJis, true, true);

}  // namespace

BENCHMARK_MAIN();
