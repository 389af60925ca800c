// The dump line: exact text of both layouts, the slot rule, address wrap-around, page mode's
// fillers on the console, and the table-driven formatter against a plain formatted-write
// reference over random sectors.
#include "render/dump_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "fake_dos.h"
#include "render/filters.h"

namespace zonpel {
namespace {

using testing::FakeDos;
using testing::MemorySink;

// The dump line written piece by piece with formatted writes, the slow and obvious way.
// Keeps its own address counter so that it can run beside zonpel's.
void ReferenceDumpLine(const RunState& run, uint16_t& address, uint16_t page, uint16_t slot,
                       TextStream& dumpOutput, TextStream& console) {
  const unsigned width = run.Settings.CellWidth;
  const unsigned end = std::min<unsigned>(run.Geometry.BytesPerSector, kSectorBufferSize);
  const unsigned line = (page - 1u) * 16u + slot;
  if (line * width >= end / 16) {
    if (run.Settings.PageMode == 1) console.Print("\n");
    return;
  }
  dumpOutput.Print(" %05X0", address);
  address = static_cast<uint16_t>(address + width);
  LineText text{};
  unsigned n = 16;
  if (width == 1) {
    unsigned first = line * 16;
    for (unsigned group = 0; group < 2; ++group) {
      dumpOutput.Print("  ");
      for (unsigned i = 0; i < 8; ++i) {
        uint8_t b = run.Buffer[first + group * 8 + i];
        dumpOutput.Print(" %02X", b);
        text[group * 8 + i] = b;
      }
    }
  } else {
    unsigned first = line * 64;
    n = std::min(64u, end - first);  // a last line cut by the sector's end
    std::copy_n(run.Buffer.begin() + first, n, text.begin());
    dumpOutput.Print(" ");
  }
  switch (run.Settings.Code) {
    case CharCode::Ascii:
      FilterAscii(text, static_cast<uint16_t>(n));
      break;
    case CharCode::ShiftJis:
      FilterShiftJis(text, static_cast<uint16_t>(n));
      break;
    case CharCode::Jis:
      FilterJis(text, static_cast<uint16_t>(n));
      break;
  }
  dumpOutput.Print("  %s\n", reinterpret_cast<const char*>(text.data()));
}

std::string LineEnds(int count) {
  std::string s;
  for (int i = 0; i < count; ++i) s += "\r\n";
  return s;
}

class DumpLine : public ::testing::Test {
 protected:
  void SetUp() override {
    run.Settings.DumpOutput = &output;
    run.Geometry.BytesPerSector = 512;
  }

  // Everything on the DumpOutput so far.
  std::string Output() {
    output.Flush();
    return outputSink.bytes;
  }
  const std::string& Console() { return dos.ConsoleBytes(); }

  // All slots of pages first to last.
  void PrintPages(uint16_t first, uint16_t last) {
    for (uint16_t page = first; page <= last; ++page)
      for (uint16_t slot = 0; slot < 16; ++slot) PrintDumpLine(run, page, slot);
  }

  // The dump lines printed so far, without their CR LF.
  std::vector<std::string> Lines() {
    std::vector<std::string> lines;
    std::string all = Output();
    size_t start = 0;
    for (size_t end; (end = all.find("\r\n", start)) != std::string::npos; start = end + 2)
      lines.push_back(all.substr(start, end - start));
    EXPECT_EQ(start, all.size()) << "output does not end with a line end";
    return lines;
  }

  void FillSector(uint8_t (*byteAt)(size_t)) {
    for (size_t i = 0; i < kSectorBufferSize; ++i) run.Buffer[i] = byteAt(i);
  }

  FakeDos dos;
  MemorySink outputSink;
  TextStream output{outputSink};
  RunState run{dos};
};

TEST_F(DumpLine, HexLineTextExactly) {
  FillSector([](size_t i) { return static_cast<uint8_t>(i); });
  run.LineAddress = 0x0020;
  PrintDumpLine(run, 1, 0);
  EXPECT_EQ(Output(),
            " 000200   00 01 02 03 04 05 06 07   08 09 0A 0B 0C 0D 0E 0F  ................\r\n");
  EXPECT_EQ(Output().size(), kHexLineChars + 2);
  EXPECT_EQ(run.LineAddress, 0x0021);
  EXPECT_EQ(Console(), "");
}

TEST_F(DumpLine, CharacterOnlyLineTextExactly) {
  FillSector([](size_t i) { return static_cast<uint8_t>(i < 64 ? 'a' + i % 26 : '#'); });
  run.Settings.CellWidth = 4;
  run.LineAddress = 0x0123;
  PrintDumpLine(run, 1, 0);
  EXPECT_EQ(Output(),
            " 001230   abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijkl\r\n");
  EXPECT_EQ(Output().size(), kCharLineChars + 2);
  EXPECT_EQ(run.LineAddress, 0x0127);
}

TEST_F(DumpLine, SectorOf512BytesGivesThirtyTwoHexLinesOverTwoPages) {
  FillSector([](size_t i) { return static_cast<uint8_t>(i * 7); });
  run.Settings.PageMode = 1;
  PrintPages(1, 2);
  std::vector<std::string> lines = Lines();
  ASSERT_EQ(lines.size(), 32u);
  char expected[16];
  for (size_t k = 0; k < lines.size(); ++k) {
    ASSERT_EQ(lines[k].size(), kHexLineChars);
    std::snprintf(expected, sizeof expected, " %05X0", static_cast<unsigned>(k));
    EXPECT_EQ(lines[k].substr(0, 7), expected);
    // First and last cell: bytes 16k and 16k + 15.
    std::snprintf(expected, sizeof expected, "%02X", static_cast<unsigned>((k * 16 * 7) & 0xFF));
    EXPECT_EQ(lines[k].substr(10, 2), expected);
    std::snprintf(expected, sizeof expected, "%02X",
                  static_cast<unsigned>(((k * 16 + 15) * 7) & 0xFF));
    EXPECT_EQ(lines[k].substr(57, 2), expected);
  }
  EXPECT_EQ(run.LineAddress, 32);
  EXPECT_EQ(Console(), "") << "no filler while the sector fills the page";
}

TEST_F(DumpLine, CharacterOnlyLayoutFillsEightSlotsThenFillersInPageMode) {
  FillSector([](size_t) { return uint8_t{'x'}; });
  run.Settings.CellWidth = 4;
  for (uint8_t pageMode : {0, 1}) {
    SCOPED_TRACE(pageMode);
    outputSink.bytes.clear();
    dos.consoleSink.bytes.clear();
    run.Settings.PageMode = pageMode;
    run.LineAddress = 0;
    PrintPages(1, 1);
    std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 8u);
    for (size_t k = 0; k < 8; ++k) {
      char address[16];
      std::snprintf(address, sizeof address, " %06X", static_cast<unsigned>(k * 0x40));
      EXPECT_EQ(lines[k], address + std::string(3, ' ') + std::string(64, 'x'));
    }
    EXPECT_EQ(run.LineAddress, 32);
    EXPECT_EQ(Console(), pageMode ? LineEnds(8) : "");
  }
}

TEST_F(DumpLine, AddressWrapsAtSixteenBits) {
  struct Case {
    uint16_t cellWidth, start;
    const char *first, *second;
    uint16_t after;
  };
  for (const Case& c : {Case{1, 0xFFFF, " 0FFFF0", " 000000", 0x0001},
                        Case{4, 0xFFFE, " 0FFFE0", " 000020", 0x0006},
                        Case{1, 0x0FFF, " 00FFF0", " 010000", 0x1001}}) {
    outputSink.bytes.clear();
    run.Settings.CellWidth = c.cellWidth;
    run.LineAddress = c.start;
    PrintDumpLine(run, 1, 0);
    PrintDumpLine(run, 1, 1);
    std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].substr(0, 7), c.first);
    EXPECT_EQ(lines[1].substr(0, 7), c.second);
    EXPECT_EQ(run.LineAddress, c.after);
  }
}

TEST_F(DumpLine, FillersGoToTheConsoleAndLeaveTheAddressAlone) {
  FillSector([](size_t) { return uint8_t{'-'}; });
  run.Settings.PageMode = 1;
  run.LineAddress = 0x0020;
  PrintDumpLine(run, 2, 15);  // line 31, the sector's last
  PrintPages(3, 4);           // past the 512-byte sector's end
  PrintDumpLine(run, 1, 0);   // the next sector's first line
  std::vector<std::string> lines = Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].substr(0, 7), " 000200");
  EXPECT_EQ(lines[1].substr(0, 7), " 000210");
  EXPECT_EQ(Console(), LineEnds(32));
  EXPECT_EQ(run.LineAddress, 0x0022);

  // Without page mode a slot past the end prints nothing anywhere.
  dos.consoleSink.bytes.clear();
  run.Settings.PageMode = 0;
  PrintPages(3, 3);
  EXPECT_EQ(Console(), "");
  EXPECT_EQ(Lines().size(), 2u);
  EXPECT_EQ(run.LineAddress, 0x0022);
}

TEST_F(DumpLine, LineEndAndNulBytesShowAsCellsAndPeriods) {
  FillSector([](size_t i) { return i % 2 ? uint8_t{0x00} : uint8_t{0x0A}; });
  for (CharCode code : {CharCode::Ascii, CharCode::ShiftJis, CharCode::Jis}) {
    outputSink.bytes.clear();
    run.Settings.Code = code;
    run.Settings.CellWidth = 1;
    PrintDumpLine(run, 1, 0);
    EXPECT_EQ(Output().substr(7),
              "   0A 00 0A 00 0A 00 0A 00   0A 00 0A 00 0A 00 0A 00  ................\r\n");
    outputSink.bytes.clear();
    run.Settings.CellWidth = 4;
    PrintDumpLine(run, 1, 0);
    EXPECT_EQ(Output().substr(7), "   " + std::string(64, '.') + "\r\n");
  }
}

TEST_F(DumpLine, SectorOf2048BytesReadsUpToItsLastByte) {
  FillSector([](size_t i) { return uint8_t{i == 2047 ? uint8_t{'Z'} : uint8_t{'a'}}; });
  run.Geometry.BytesPerSector = 2048;
  run.Settings.PageMode = 1;
  PrintPages(1, 8);
  std::vector<std::string> lines = Lines();
  ASSERT_EQ(lines.size(), 128u);
  EXPECT_EQ(lines.back(),
            " 0007F0   61 61 61 61 61 61 61 61   61 61 61 61 61 61 61 5A  aaaaaaaaaaaaaaaZ");
  EXPECT_EQ(Console(), "");
  PrintPages(9, 9);
  EXPECT_EQ(Lines().size(), 128u);
  EXPECT_EQ(Console(), LineEnds(16));

  outputSink.bytes.clear();
  dos.consoleSink.bytes.clear();
  run.Settings.CellWidth = 4;
  run.LineAddress = 0;
  PrintPages(1, 2);
  lines = Lines();
  ASSERT_EQ(lines.size(), 32u);
  EXPECT_EQ(lines.back(), " 0007C0   " + std::string(63, 'a') + "Z");
  EXPECT_EQ(Console(), "");
}

// A sector size in steps of 16 but not of 64 (forced mode measures such sizes): the hex
// layout shows every byte, the character-only layout ends its last line at the sector's end
// instead of showing what an earlier read left in the buffer.
TEST_F(DumpLine, SectorNotAMultipleOf64EndsItsLastCharacterLineAtItsEnd) {
  FillSector([](size_t i) { return uint8_t{i < 496 ? uint8_t{'s'} : uint8_t{'?'}}; });
  run.Geometry.BytesPerSector = 496;
  run.Settings.CellWidth = 4;
  run.Settings.PageMode = 1;
  PrintPages(1, 1);
  std::vector<std::string> lines = Lines();
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[6], " 000180   " + std::string(64, 's'));
  EXPECT_EQ(lines[7], " 0001C0   " + std::string(48, 's'));
  EXPECT_EQ(run.LineAddress, 32) << "every line still advances by four";
  EXPECT_EQ(Console(), LineEnds(8));

  // A Shift_JIS lead byte at the sector's last position is cut like one at a line's end.
  outputSink.bytes.clear();
  run.Buffer[495] = 0x82;
  run.Buffer[496] = 0xA0;
  PrintDumpLine(run, 1, 7);
  EXPECT_EQ(Lines().back(), " 000200   " + std::string(47, 's') + ".");

  outputSink.bytes.clear();
  run.Settings.CellWidth = 1;
  PrintPages(1, 2);
  lines = Lines();
  ASSERT_EQ(lines.size(), 31u);
  EXPECT_EQ(lines.back().substr(61), "sssssssssssssss.");
}

// A sector size beyond the buffer is shown only as far as the buffer reaches.
TEST_F(DumpLine, SectorLargerThanTheBufferStopsAtTheBufferEnd) {
  run.Geometry.BytesPerSector = 4096;
  run.Settings.PageMode = 1;
  PrintPages(1, 16);
  EXPECT_EQ(Lines().size(), 128u);
  EXPECT_EQ(Console(), LineEnds(128));
}

// A whole page at once (four lines filtered together, formatted into the stream in one
// piece) gives what its sixteen slots give one by one: the same bytes on both streams, the
// same address, wrapping included, and the same LineText after it.
TEST_F(DumpLine, WholePageGivesWhatItsSixteenSlotsGive) {
  std::mt19937 random(2026);
  FakeDos slotDos;
  RunState slotRun(slotDos);
  MemorySink slotOutputSink;
  TextStream slotOutput(slotOutputSink);
  slotRun.Settings.DumpOutput = &slotOutput;
  const uint16_t sizes[] = {512, 2048, 496, 256, 128, 2032, 4096};
  for (int round = 0; round < 600; ++round) {
    run.Geometry.BytesPerSector = sizes[round % 7];
    run.Settings.CellWidth = (round / 7) % 3 == 2 ? 4 : 1;
    run.Settings.Code = static_cast<CharCode>((round / 21) % 3);
    run.Settings.PageMode = static_cast<uint8_t>(random() % 2);
    for (uint8_t& b : run.Buffer) {
      unsigned r = random();
      b = r % 4 == 0 ? static_cast<uint8_t>(r >> 8) : static_cast<uint8_t>(0x20 + (r >> 8) % 0x80);
    }
    run.LineAddress = static_cast<uint16_t>(round % 5 == 0 ? 0xFFF8 + random() % 8 : random());
    slotRun.Geometry = run.Geometry;
    slotRun.Settings.CellWidth = run.Settings.CellWidth;
    slotRun.Settings.Code = run.Settings.Code;
    slotRun.Settings.PageMode = run.Settings.PageMode;
    slotRun.Buffer = run.Buffer;
    slotRun.LineAddress = run.LineAddress;
    for (uint16_t page = 1; page <= 9; ++page) {
      PrintDumpPage(run, page);
      for (uint16_t slot = 0; slot < 16; ++slot) PrintDumpLine(slotRun, page, slot);
      ASSERT_EQ(run.LineAddress, slotRun.LineAddress) << "round " << round << " page " << page;
      ASSERT_EQ(run.Text, slotRun.Text) << "round " << round << " page " << page;
    }
  }
  slotOutput.Flush();
  ASSERT_GT(slotOutputSink.bytes.size(), 100000u);
  EXPECT_TRUE(Output() == slotOutputSink.bytes);
  EXPECT_TRUE(Console() == slotDos.ConsoleBytes());
}

TEST_F(DumpLine, TableFormatterMatchesFormattedWritesOnRandomSectors) {
  std::mt19937 random(1987);
  MemorySink referenceOutputSink, referenceConsoleSink;
  TextStream referenceOutput(referenceOutputSink), referenceConsole(referenceConsoleSink);
  const uint16_t sizes[] = {512, 2048, 1024, 256, 128, 496, 16, 2032};
  for (int round = 0; round < 400; ++round) {
    run.Geometry.BytesPerSector = sizes[round % 8];
    run.Settings.CellWidth = (round / 8) % 2 ? 4 : 1;
    run.Settings.Code = static_cast<CharCode>((round / 16) % 3);
    run.Settings.PageMode = static_cast<uint8_t>(random() % 2);
    // Mostly bytes that pair under the Shift_JIS and JIS filters, some of every value.
    for (uint8_t& b : run.Buffer) {
      unsigned r = random();
      b = r % 4 == 0 ? static_cast<uint8_t>(r >> 8) : static_cast<uint8_t>(0x20 + (r >> 8) % 0x80);
    }
    run.LineAddress = static_cast<uint16_t>(random());
    uint16_t referenceAddress = run.LineAddress;
    unsigned pages = (run.Geometry.BytesPerSector + 256u * run.Settings.CellWidth - 1) /
                     (256u * run.Settings.CellWidth);
    for (uint16_t page = 1; page <= pages + 1; ++page) {
      for (uint16_t slot = 0; slot < 16; ++slot) {
        PrintDumpLine(run, page, slot);
        ReferenceDumpLine(run, referenceAddress, page, slot, referenceOutput, referenceConsole);
        ASSERT_EQ(run.LineAddress, referenceAddress);
      }
    }
  }
  referenceOutput.Flush();
  referenceConsole.Flush();
  ASSERT_GT(referenceOutputSink.bytes.size(), 100000u);
  EXPECT_TRUE(Output() == referenceOutputSink.bytes);
  EXPECT_TRUE(Console() == referenceConsoleSink.bytes);
  // Where they differ, the first differing line, for the reader.
  std::string ours = Output(), theirs = referenceOutputSink.bytes;
  auto diff = std::mismatch(ours.begin(), ours.end(), theirs.begin(), theirs.end());
  if (diff.first != ours.end()) {
    size_t at = static_cast<size_t>(diff.first - ours.begin());
    size_t lineStart = ours.rfind('\n', at) == std::string::npos ? 0 : ours.rfind('\n', at) + 1;
    ADD_FAILURE() << "first difference in line: " << ours.substr(lineStart, 80)
                  << "\nexpected: " << theirs.substr(lineStart, 80);
  }
}

}  // namespace
}  // namespace zonpel
