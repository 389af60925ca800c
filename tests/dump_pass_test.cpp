// The dump pass over a fake disk: which sectors a range reads, the page headers and the
// prompts of page mode, what lands on which stream, the quiet end at a failed read.
#include "dump/dump_pass.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fake_dos.h"

namespace zonpel {
namespace {

using testing::FakeDos;

// ドライブ名 :
const std::string kTitleStart = "\x83\x68\x83\x89\x83\x43\x83\x75\x96\xBC :";
const std::string kPrompt = "\r\n  --- More ---";
// The rulers under a title, for the hex and the character-only layout.
const std::string kRulerHex =
    " +----+   +" + std::string(47, '-') + "+  +" + std::string(14, '-') + "+\r\n";
const std::string kRulerChar = " +----+   +" + std::string(62, '-') + "+\r\n";

// The title line of a page header, without its line end:
// ドライブ名 :A セクタ番号 :0010／0B1F  ページ :1／2
std::string Title(char drive, const char* sector, const char* total, int page, int pages) {
  return kTitleStart + drive + " \x83\x5A\x83\x4E\x83\x5E\x94\xD4\x8D\x86 :" + sector + "\x81\x5E" +
         total + "  \x83\x79\x81\x5B\x83\x57 :" + std::to_string(page) + "\x81\x5E" +
         std::to_string(pages);
}

// The title lines found in a stream's bytes, in order.
std::vector<std::string> Titles(const std::string& bytes) {
  std::vector<std::string> found;
  for (size_t at = bytes.find(kTitleStart); at != std::string::npos;
       at = bytes.find(kTitleStart, at + 1))
    found.push_back(bytes.substr(at, bytes.find("\r\n", at) - at));
  return found;
}

size_t Count(const std::string& bytes, const std::string& what) {
  size_t n = 0;
  for (size_t at = bytes.find(what); at != std::string::npos; at = bytes.find(what, at + 1)) ++n;
  return n;
}

// A drive A of totalSectors sectors of bytesPerSector bytes each; sectors below readable
// read, each filled with its own low byte, and every other read fails.
struct Disk {
  FakeDos dos;
  RunState run{dos};

  Disk(uint16_t bytesPerSector, uint16_t totalSectors, uint32_t readable = 0x10000) {
    dos.space = DriveSpace{1, 0, bytesPerSector, totalSectors};
    dos.reader = [bytesPerSector, readable](uint16_t first, uint8_t* buffer, size_t size) {
      if (first >= readable) return 1;
      std::memset(buffer, first & 0xFF, bytesPerSector < size ? bytesPerSector : size);
      return 0;
    };
    run.Settings.DumpOutput = &dos.Console();
  }

  // Sends the dump lines and headers to a file, as -F does.
  void OutputTo(const char* name) {
    run.Settings.OutputFileName = name;
    run.Settings.DumpOutput = dos.OpenOutputFile(name);
  }

  std::vector<uint16_t> SectorsRead() const {
    std::vector<uint16_t> sectors;
    for (const auto& r : dos.reads) sectors.push_back(r.first);
    return sectors;
  }
};

std::vector<uint16_t> Sequence(uint16_t first, int n) {
  std::vector<uint16_t> s;
  for (int i = 0; i < n; ++i) s.push_back(static_cast<uint16_t>(first + i));
  return s;
}

TEST(DumpPass, RangeRules) {
  struct Case {
    const char* name;
    uint16_t first, last, count, total;
    std::vector<uint16_t> reads;
  };
  const Case cases[] = {
      {"-B10 -L4", 0x10, 0, 4, 0x0B1F, Sequence(0x10, 4)},
      {"-B10 -E20", 0x10, 0x20, 0, 0x0B1F, Sequence(0x10, 17)},
      {"-B10 -E20 -L2: -L decides", 0x10, 0x20, 2, 0x0B1F, Sequence(0x10, 2)},
      {"-E0 is no -E: up to TotalSectors", 0x0B1C, 0, 0, 0x0B1F, Sequence(0x0B1C, 4)},
      {"-BFFF0 -L20 wraps below the start", 0xFFF0, 0, 0x20, 0x0B1F, {}},
      {"-EFFFF: the end wraps to 0", 0x10, 0xFFFF, 0, 0x0B1F, {}},
      {"-BFFFF -L1 ends at FFFF", 0xFFFF, 0, 1, 0x0B1F, {}},
      {"-BFFFE -L1", 0xFFFE, 0, 1, 0x0B1F, {0xFFFE}},
      {"start past TotalSectors", 0x0B20, 0, 0, 0x0B1F, {}},
      {"start at TotalSectors", 0x0B1F, 0, 0, 0x0B1F, {0x0B1F}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Disk disk(512, c.total);
    disk.run.Settings.FirstSector = c.first;
    disk.run.Settings.LastSector = c.last;
    disk.run.Settings.SectorCount = c.count;
    EXPECT_EQ(RunDumpPass(disk.run), 0);
    EXPECT_EQ(disk.SectorsRead(), c.reads);
    for (const auto& r : disk.dos.reads) {
      EXPECT_EQ(r.drive, 0);
      EXPECT_EQ(r.count, 1);
      EXPECT_EQ(r.bufferSize, kSectorBufferSize);
    }
    // Nothing read, nothing printed: not even a header.
    if (c.reads.empty()) {
      EXPECT_EQ(disk.dos.ConsoleBytes(), "");
    }
  }
}

TEST(DumpPass, OneHeaderWithoutPageModeOnePerPageWithIt) {
  struct Case {
    uint8_t pageMode;
    uint16_t cellWidth;
    std::vector<std::string> titles;
  };
  const Case cases[] = {
      {0, 1, {Title('A', "0010", "0B1F", 1, 2)}},
      {0, 4, {Title('A', "0010", "0B1F", 1, 1)}},
      {1,
       1,
       {Title('A', "0010", "0B1F", 1, 2), Title('A', "0010", "0B1F", 2, 2),
        Title('A', "0011", "0B1F", 1, 2), Title('A', "0011", "0B1F", 2, 2),
        Title('A', "0012", "0B1F", 1, 2), Title('A', "0012", "0B1F", 2, 2),
        Title('A', "0013", "0B1F", 1, 2), Title('A', "0013", "0B1F", 2, 2)}},
      {1,
       4,
       {Title('A', "0010", "0B1F", 1, 1), Title('A', "0011", "0B1F", 1, 1),
        Title('A', "0012", "0B1F", 1, 1), Title('A', "0013", "0B1F", 1, 1)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "PageMode " << int{c.pageMode} << " CellWidth " << c.cellWidth);
    Disk disk(512, 0x0B1F);
    disk.run.Settings.FirstSector = 0x10;
    disk.run.Settings.SectorCount = 4;
    disk.run.Settings.PageMode = c.pageMode;
    disk.run.Settings.CellWidth = c.cellWidth;
    EXPECT_EQ(RunDumpPass(disk.run), 0);
    EXPECT_EQ(disk.SectorsRead(), Sequence(0x10, 4));
    const std::string& out = disk.dos.ConsoleBytes();
    EXPECT_EQ(Titles(out), c.titles);
    EXPECT_EQ(disk.dos.keyWaits, c.pageMode ? static_cast<int>(c.titles.size()) - 1 : 0);
    EXPECT_EQ(Count(out, "--- More ---"), static_cast<size_t>(disk.dos.keyWaits));
    // Four sectors of 512 bytes, every line printed once; each ruler and each prompt also
    // begins a line with a blank.
    EXPECT_EQ(Count(out, "\r\n "),
              4 * 512 / (16 * c.cellWidth) + c.titles.size() + disk.dos.keyWaits);
  }
}

// The pass keeps its cursor apart from the settings: they stay as given, and a second pass
// over the same state dumps the same sectors.
TEST(DumpPass, LeavesTheSettingsAsGivenSoThatItRunsAgain) {
  const struct {
    uint16_t first, last, count;
  } cases[] = {{0x10, 0, 4}, {0x10, 0x12, 0}, {0x0B1C, 0, 0}};
  for (const auto& c : cases) {
    Disk disk(512, 0x0B1F);
    disk.run.Settings.FirstSector = c.first;
    disk.run.Settings.LastSector = c.last;
    disk.run.Settings.SectorCount = c.count;
    ASSERT_EQ(RunDumpPass(disk.run), 0);
    const std::vector<uint16_t> once = disk.SectorsRead();
    const std::string out = disk.dos.ConsoleBytes();
    EXPECT_EQ(disk.run.Settings.FirstSector, c.first);
    EXPECT_EQ(disk.run.Settings.LastSector, c.last);
    ASSERT_EQ(RunDumpPass(disk.run), 0);
    std::vector<uint16_t> twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(disk.SectorsRead(), twice) << c.first;
    EXPECT_EQ(disk.dos.ConsoleBytes(), out + out) << c.first;
  }
}

TEST(PageHeader, ExactBytesOfBothLayouts) {
  FakeDos dos;
  RunState run(dos);
  run.Settings.DumpOutput = &dos.Console();
  run.Settings.DriveIndex = 2;
  run.Sector = 0x10;  // the pass's cursor, which the header names
  run.Geometry = DriveGeometry{1, 512, 0x0B1F};

  PrintPageHeader(run, 1);
  run.Settings.CellWidth = 4;
  PrintPageHeader(run, 1);
  EXPECT_EQ(dos.ConsoleBytes(),
            // \n\nドライブ名 :C セクタ番号 :0010／0B1F  ページ :1／2\n
            "\r\n\r\n\x83\x68\x83\x89\x83\x43\x83\x75\x96\xBC :C "
            "\x83\x5A\x83\x4E\x83\x5E\x94\xD4\x8D\x86 :0010\x81\x5E"
            "0B1F  \x83\x79\x81\x5B\x83\x57 :1\x81\x5E"
            "2\r\n" +
                kRulerHex +
                // \n\nドライブ名 :C セクタ番号 :0010／0B1F  ページ :1／1\n
                "\r\n\r\n\x83\x68\x83\x89\x83\x43\x83\x75\x96\xBC :C "
                "\x83\x5A\x83\x4E\x83\x5E\x94\xD4\x8D\x86 :0010\x81\x5E"
                "0B1F  \x83\x79\x81\x5B\x83\x57 :1\x81\x5E"
                "1\r\n" +
                kRulerChar);
  // The ruler's plus signs stand over the edges of the dump line's fields.
  for (size_t column : {1, 6, 10, 58, 61, 76}) EXPECT_EQ(kRulerHex[column], '+') << column;
  for (size_t column : {1, 6, 10, 73}) EXPECT_EQ(kRulerChar[column], '+') << column;
  EXPECT_EQ(Count(kRulerHex, "+"), 6u);
  EXPECT_EQ(Count(kRulerChar, "+"), 4u);
}

TEST(DumpPass, PagesPerSector) {
  struct Case {
    uint16_t bytes, cellWidth, pages;
  };
  const Case cases[] = {{512, 1, 2}, {512, 4, 1}, {2048, 1, 8}, {2048, 4, 2}, {16, 1, 1},
                        {16, 4, 1},  {256, 1, 1}, {257, 1, 2},  {1040, 4, 2}, {128, 4, 1}};
  for (const Case& c : cases) {
    FakeDos dos;
    RunState run(dos);
    run.Geometry.BytesPerSector = c.bytes;
    run.Settings.CellWidth = c.cellWidth;
    EXPECT_EQ(PagesPerSector(run), c.pages) << c.bytes << " bytes, CellWidth " << c.cellWidth;
  }
}

// In page mode every page but the run's first waits behind the prompt, also across sectors,
// and each page takes 25 console lines from one prompt line to the next.
TEST(DumpPass, PageModePromptsAndPageHeight) {
  struct Case {
    uint16_t bytes, cellWidth, count;
    int pages;
  };
  const Case cases[] = {{512, 1, 2, 4}, {512, 4, 2, 2}, {2048, 1, 1, 8}, {2048, 4, 2, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.bytes << " bytes, CellWidth " << c.cellWidth);
    Disk disk(c.bytes, 0x0B1F);
    disk.run.Settings.SectorCount = c.count;
    disk.run.Settings.PageMode = 1;
    disk.run.Settings.CellWidth = c.cellWidth;
    EXPECT_EQ(RunDumpPass(disk.run), 0);
    const std::string& out = disk.dos.ConsoleBytes();

    ASSERT_EQ(disk.dos.keyWaits, c.pages - 1);
    EXPECT_EQ(Titles(out).size(), static_cast<size_t>(c.pages));
    size_t previous = 0;
    for (int k = 0; k < disk.dos.keyWaits; ++k) {
      const std::string& shown = disk.dos.consoleAtKeyWait[k];
      // The prompt is the last thing on screen when the key is awaited.
      ASSERT_GE(shown.size(), kPrompt.size());
      EXPECT_EQ(shown.substr(shown.size() - kPrompt.size()), kPrompt);
      EXPECT_EQ(Count(shown.substr(previous), "\r\n"), 25u) << "up to prompt " << k;
      previous = shown.size();
    }
    // After the last page: its lines and four empty lines, no prompt.
    const std::string tail = out.substr(previous);
    EXPECT_EQ(Count(tail, "--- More ---"), 0u);
    EXPECT_EQ(tail.substr(tail.size() - 10), "\r\n\r\n\r\n\r\n\r\n");
    EXPECT_EQ(Count(tail, "\r\n"), 24u);
  }
}

// A terminal's stream hands on every write at once; the dump still gives it a whole sector
// in one write, and in page mode a whole page with its prompt before each key wait.
TEST(DumpPass, TerminalGetsASectorOrAPageWithItsPromptInOneWrite) {
  struct Case {
    uint16_t bytes, cellWidth, count;
    uint8_t pageMode;
  };
  const Case cases[] = {{512, 1, 3, 0}, {512, 4, 3, 0}, {2048, 1, 2, 0},
                        {512, 1, 2, 1}, {512, 4, 3, 1}, {2048, 4, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.bytes << " bytes, CellWidth " << c.cellWidth
                                      << ", PageMode " << int{c.pageMode});
    Disk disk(c.bytes, 0x0B1F);
    disk.dos.console.SetImmediate(true);
    disk.run.Settings.SectorCount = c.count;
    disk.run.Settings.PageMode = c.pageMode;
    disk.run.Settings.CellWidth = c.cellWidth;
    EXPECT_EQ(RunDumpPass(disk.run), 0);
    const std::string out = disk.dos.consoleSink.bytes;  // nothing flushed by the test
    const std::vector<size_t>& ends = disk.dos.consoleSink.putEnds;
    ASSERT_FALSE(ends.empty());
    EXPECT_EQ(ends.back(), out.size());
    if (c.pageMode == 0) {
      // After one header, each sector's lines, one write each.
      size_t sector = c.bytes / (16 * c.cellWidth) * (c.cellWidth == 1 ? 79 : 76);
      size_t header = out.size() - c.count * sector;
      std::vector<size_t> expected;
      for (size_t k = 1; k <= c.count; ++k) expected.push_back(header + k * sector);
      EXPECT_EQ(ends, expected);
    } else {
      // One write per page: at each key wait, what stands on screen came in whole writes
      // of which the last is the page with its prompt.
      ASSERT_EQ(ends.size(), static_cast<size_t>(disk.dos.keyWaits) + 1);
      size_t start = 0;
      for (size_t k = 0; k < ends.size(); ++k) {
        std::string piece = out.substr(start, ends[k] - start);
        EXPECT_EQ(Titles(piece).size(), 1u) << "write " << k;
        if (k < ends.size() - 1) {
          EXPECT_EQ(disk.dos.consoleAtKeyWait[k].size(), ends[k]);
          EXPECT_EQ(piece.substr(piece.size() - kPrompt.size()), kPrompt) << "write " << k;
        }
        start = ends[k];
      }
    }
  }
}

TEST(DumpPass, FileGetsHeadersAndLinesConsoleThePromptsAndFillers) {
  Disk disk(512, 0x0B1F);
  disk.OutputTo("OUT.TXT");
  disk.run.Settings.SectorCount = 2;
  disk.run.Settings.PageMode = 1;
  disk.run.Settings.CellWidth = 4;
  EXPECT_EQ(RunDumpPass(disk.run), 0);

  const std::string file = disk.dos.FileBytes("OUT.TXT");
  EXPECT_EQ(Titles(file), (std::vector<std::string>{Title('A', "0000", "0B1F", 1, 1),
                                                    Title('A', "0001", "0B1F", 1, 1)}));
  EXPECT_EQ(Count(file, "More"), 0u);
  EXPECT_EQ(Count(file, "\r\n "), 2u * 8 + 2);  // eight lines and a ruler per sector
  EXPECT_EQ(disk.dos.closedNames, std::vector<std::string>{"OUT.TXT"});

  // Each page: eight fillers for the slots past the sector's end and four empty lines.
  std::string page;
  for (int i = 0; i < 12; ++i) page += "\r\n";
  EXPECT_EQ(disk.dos.ConsoleBytes(), page + kPrompt + page);
  EXPECT_EQ(disk.dos.keyWaits, 1);
  EXPECT_EQ(disk.dos.consoleAtKeyWait[0], page + kPrompt);
}

TEST(DumpPass, FirstLineAddressIsTheSectorsByteOffsetWrappingAt16Bits) {
  struct Case {
    uint16_t bytes, first;
    const char* line;
  };
  const Case cases[] = {{512, 0x10, "\r\n 002000   10 10"},
                        {512, 0x0800, "\r\n 000000   00 00"},
                        {2048, 0x3, "\r\n 001800   03 03"},
                        {512, 0x07FF, "\r\n 0FFE00   FF FF"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line + 2);
    Disk disk(c.bytes, 0x0B1F);
    disk.run.Settings.FirstSector = c.first;
    disk.run.Settings.SectorCount = 1;
    EXPECT_EQ(RunDumpPass(disk.run), 0);
    const std::string& out = disk.dos.ConsoleBytes();
    size_t firstLine = out.find(kRulerHex) + kRulerHex.size() - 2;
    EXPECT_EQ(out.substr(firstLine, std::strlen(c.line)), c.line);
  }
  // The counter runs on across sectors and wraps: sector 0x7FF's last line is 0FFFF0, then
  // sector 0x800 starts again at 000000.
  Disk disk(512, 0x0B1F);
  disk.run.Settings.FirstSector = 0x07FF;
  disk.run.Settings.SectorCount = 2;
  EXPECT_EQ(RunDumpPass(disk.run), 0);
  const std::string& out = disk.dos.ConsoleBytes();
  size_t last = out.find("\r\n 0FFFF0 ");
  ASSERT_NE(last, std::string::npos);
  EXPECT_EQ(out.substr(out.find("\r\n", last + 2), 10), "\r\n 000000 ");
}

TEST(DumpPass, FailedReadOfTheFirstSectorPrintsNothing) {
  for (uint8_t pageMode : {0, 1}) {
    Disk disk(512, 0x0B1F, /*readable=*/0x10);
    disk.OutputTo("A_DRIVE.DMP");
    disk.run.Settings.FirstSector = 0x10;
    disk.run.Settings.PageMode = pageMode;
    EXPECT_EQ(RunDumpPass(disk.run), 0);
    EXPECT_EQ(disk.SectorsRead(), std::vector<uint16_t>{0x10});
    EXPECT_EQ(disk.dos.ConsoleBytes(), "");
    EXPECT_EQ(disk.dos.FileBytes("A_DRIVE.DMP"), "");
    EXPECT_EQ(disk.dos.closedNames, std::vector<std::string>{"A_DRIVE.DMP"});
    EXPECT_EQ(disk.dos.keyWaits, 0);
  }
}

TEST(DumpPass, FailedReadEndsTheDumpQuietlyAfterWhatWasPrinted) {
  Disk disk(512, 0x0B1F, /*readable=*/0x12);
  disk.OutputTo("OUT.TXT");
  disk.run.Settings.FirstSector = 0x10;
  disk.run.Settings.PageMode = 1;
  EXPECT_EQ(RunDumpPass(disk.run), 0);
  EXPECT_EQ(disk.SectorsRead(), (std::vector<uint16_t>{0x10, 0x11, 0x12}));
  const std::string file = disk.dos.FileBytes("OUT.TXT");
  EXPECT_EQ(Titles(file).size(), 4u);
  EXPECT_EQ(Count(file, "\r\n "), 2u * 32 + 4);
  EXPECT_EQ(disk.dos.keyWaits, 3);  // no prompt for a page that never comes
  EXPECT_EQ(disk.dos.closedNames, std::vector<std::string>{"OUT.TXT"});
}

TEST(DumpPass, ShortSectorNeverShowsThePreviousSectorsBytes) {
  FakeDos dos;
  RunState run{dos};
  dos.space = DriveSpace{1, 0, 512, 2};
  dos.AddSector(0, 512, 0xAA);
  dos.AddSector(1, 16, 0x11);  // delivers one line's worth and returns success
  run.Settings.DumpOutput = &dos.Console();
  run.Settings.SectorCount = 2;
  EXPECT_EQ(RunDumpPass(run), 0);
  const std::string out = dos.ConsoleBytes();
  const size_t second = out.find(" 000200   11 11 11 11");
  ASSERT_NE(second, std::string::npos);
  EXPECT_NE(out.find(" 000210   00 00 00 00", second), std::string::npos);
  EXPECT_EQ(out.find("AA", second), std::string::npos);
}

TEST(DumpPass, StatusModePrintsOnlyTheSummary) {
  Disk disk(512, 2880);
  disk.OutputTo("OUT.TXT");
  disk.run.Settings.StatusMode = 1;
  EXPECT_EQ(RunDumpPass(disk.run), 0);
  EXPECT_TRUE(disk.dos.reads.empty());
  EXPECT_EQ(disk.dos.FileBytes("OUT.TXT"), "");
  const std::string& out = disk.dos.ConsoleBytes();
  EXPECT_TRUE(Titles(out).empty());
  // ＢＹＴＥ      ／  ＤＲＩＶＥ   ：  1474560 （1.4ＭＢ）, the summary's last line
  const std::string end =
      "  1474560 \x81\x69"
      "1.4\x82\x6C\x82\x61\x81\x6A\r\n";
  ASSERT_GE(out.size(), end.size());
  EXPECT_EQ(out.substr(out.size() - end.size()), end);
}

TEST(DumpPass, RefusedDriveReturnsOneAndDumpsNothing) {
  for (uint8_t statusMode : {0, 1}) {
    Disk disk(512, 0x0B1F);
    disk.dos.space = DriveSpace{kNoSuchDrive, 0, 0, 0};
    disk.OutputTo("OUT.TXT");
    disk.run.Settings.StatusMode = statusMode;
    EXPECT_EQ(RunDumpPass(disk.run), 1);
    EXPECT_TRUE(disk.dos.reads.empty());
    EXPECT_EQ(disk.dos.FileBytes("OUT.TXT"), "");
    // Only the refusal message: no header, no summary.
    const std::string& out = disk.dos.ConsoleBytes();
    EXPECT_TRUE(Titles(out).empty());
    EXPECT_EQ(out.find("\x82\x63\x82\x68\x82\x72\x82\x6A"), std::string::npos);  // ＤＩＳＫ
    EXPECT_NE(out, "");
  }
}

// 出力ファイルに書き込めません｡\r\n
const std::string kCannotWriteFile =
    "\x8F\x6F\x97\xCD\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xC9\x8F\x91\x82\xAB\x8D\x9E\x82\xDF"
    "\x82\xDC\x82\xB9\x82\xF1\xA1\r\n";

TEST(DumpPass, FailedWriteEndsTheDumpWithStatusOne) {
  // The stream hands on 64 KiB blocks, so a failure shows when a block goes out: mid-dump
  // for a long one, at the close for a short one. Standard output gets no message when it
  // is itself what failed.
  struct Case {
    const char* name;
    bool toFile;
    uint16_t sectors;
    const char* console;
    size_t mostReads;
  };
  const Case cases[] = {
      {"file, long dump", true, 0, kCannotWriteFile.c_str(), 40},
      {"file, fails at the close", true, 1, kCannotWriteFile.c_str(), 1},
      {"standard output, long dump", false, 0, "", 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Disk disk(512, 0x0B1F);
    if (c.toFile) {
      disk.dos.fileFailsAfter = 100;
      disk.OutputTo("OUT.TXT");
    } else {
      disk.dos.consoleSink.failAfter = 100;
    }
    disk.run.Settings.SectorCount = c.sectors;
    EXPECT_EQ(RunDumpPass(disk.run), 1);
    EXPECT_LE(disk.dos.reads.size(), c.mostReads);  // nothing more is dumped
    if (c.toFile) {
      EXPECT_EQ(disk.dos.ConsoleBytes(), c.console);
    }
  }
}

TEST(DumpPass, FailedStandardOutputAtThePromptEndsThePageMode) {
  Disk disk(512, 0x0B1F);
  disk.OutputTo("OUT.TXT");
  disk.run.Settings.PageMode = 1;
  disk.dos.consoleSink.failAfter = 0;
  disk.dos.console.SetImmediate(true);  // a terminal: the prompt goes out at once
  EXPECT_EQ(RunDumpPass(disk.run), 1);
  EXPECT_EQ(disk.dos.keyWaits, 0);
  EXPECT_EQ(disk.SectorsRead(), std::vector<uint16_t>{0});
}
TEST(DumpPass, OnlyAFailedReadThatEndsTheDumpIsExplained) {
  struct Case {
    const char* name;
    uint16_t first, count;
    std::vector<std::pair<uint8_t, uint16_t>> want;
  };
  const Case cases[] = {
      {"a read fails inside the range", 0x10, 4, {{0, 0x12}}},
      {"the first read fails", 0x12, 1, {{0, 0x12}}},
      {"the range ends first", 0x10, 2, {}},
      {"an empty range", 0xFFF0, 0x20, {}},
  };
  for (const Case& c : cases) {
    Disk disk(512, 0x0B1F, /*readable=*/0x12);
    disk.run.Settings.FirstSector = c.first;
    disk.run.Settings.SectorCount = c.count;
    EXPECT_EQ(RunDumpPass(disk.run), 0) << c.name;
    EXPECT_EQ(disk.dos.endsOfDump, c.want) << c.name;
  }
}

}  // namespace
}  // namespace zonpel
