// The -D summary: the display size with its rounding and carry, and the summary's bytes.
#include "status/status_report.h"

#include <gtest/gtest.h>

#include <string>

#include "fake_dos.h"

namespace zonpel {
namespace {

using testing::FakeDos;

// Second byte of the unit's first letter in Shift_JIS; the lead byte 0x82 and the letter Ｂ are the
// same for both units.
constexpr uint8_t kKilo = 0x8B;  // ｋＢ
constexpr uint8_t kMega = 0x6C;  // ＭＢ

struct SizeCase {
  uint32_t bytes;
  uint32_t whole;
  uint32_t tenths;
  uint8_t unit;
};

// The unit follows from the byte count before rounding: kilobytes below 1 << 20, megabytes from
// there on. The expected values fit a tenth of 102 bytes for kilobytes and 104858 for megabytes,
// with half a tenth added before dividing. So a rest of 968 gives (968 + 51) / 102 = 9, while 969
// gives 10, which becomes one more whole unit and tenth 0. The products are unsigned because 65535
// * 65535 = 4294836225 fits in 32 bits only without a sign.
TEST(DisplaySize, RoundsAndCarriesOnWholeNumberDivisors) {
  const SizeCase cases[] = {
      {1440u * 512, 720, 0, kKilo},
      {1426u * 512, 713, 0, kKilo},
      {1u * 512, 0, 5, kKilo},  // below 1 kB still in kilobytes
      {0, 0, 0, kKilo},
      {50, 0, 0, kKilo},  // rest 50 rounds down, 51 up although 51/1024 < 0.05
      {51, 0, 1, kKilo},
      {1024 + 968, 1, 9, kKilo},
      {1024 + 969, 2, 0, kKilo},  // first rest that carries
      {2047u * 512, 1023, 5, kKilo},
      {65535u * 16, 1024, 0, kKilo},  // carry past 1023 stays in kilobytes
      {2048u * 512, 1, 0, kMega},
      {2400u * 512, 1, 2, kMega},
      {2880u * 512, 1, 4, kMega},
      {40960u * 512, 20, 0, kMega},
      {41820u * 512, 20, 4, kMega},
      {42906u * 512, 21, 0, kMega},  // tenths reach 10 and carry
      {(1u << 20) + 52428, 1, 0, kMega},
      {(1u << 20) + 52429, 1, 1, kMega},
      {(1u << 20) + 996150, 1, 9, kMega},
      {(1u << 20) + 996151, 2, 0, kMega},
      {65535u * 2048, 128, 0, kMega},
      {65535u * 65535, 4095, 9, kMega},
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(c.bytes);
    DisplaySize size = ComputeDisplaySize(c.bytes);
    EXPECT_EQ(size.Whole, c.whole);
    EXPECT_EQ(size.Tenths, c.tenths);
    EXPECT_EQ(size.UnitTrail, c.unit);
  }
}

TEST(DiskStatus, WholeSummaryOfA1440SectorFloppy) {
  FakeDos dos;
  RunState run(dos);
  ReportDiskStatus(run, 0, 1440, 512);

  // A literal is broken after an escape when a hexadecimal digit follows, since \x69 directly
  // before 0x05A0 would take in the 0 as part of the escape. The comparison covers the complete
  // output, so one extra space or line end fails the test.
  const std::string expected =
      "\r\n\r\n"
      // \nＤｉｓｋ Ｄｕｍｐ  ぞんぺる  Ｖｅｒ １.２\tＢｙ Ｋｅｌｖａｒｏ (Quendrel)\n\n
      "\r\n\x82\x63\x82\x89\x82\x93\x82\x8B \x82\x63\x82\x95\x82\x8D\x82\x90  "
      "\x82\xBC\x82\xF1\x82\xD8\x82\xE9  \x82\x75\x82\x85\x82\x92 \x82\x50.\x82\x51\t"
      "\x82\x61\x82\x99 \x82\x6A\x82\x85\x82\x8C\x82\x96\x82\x81\x82\x92\x82\x8F "
      "(Quendrel)\r\n\r\n"
      // \r\n  ＤＩＳＫ  ＤＡＴＡ      ＤＲＩＶＥ:Ａ\r\n\r\n
      "\r\n  \x82\x63\x82\x68\x82\x72\x82\x6A  \x82\x63\x82\x60\x82\x73\x82\x60      "
      "\x82\x63\x82\x71\x82\x68\x82\x75\x82\x64:\x82\x60\r\n\r\n"
      //   ＳＥＣＴＥＲ  ／  ＤＲＩＶＥ   ：     1440 （0x05A0）\r\n
      "  \x82\x72\x82\x64\x82\x62\x82\x73\x82\x64\x82\x71  \x81\x5E  "
      "\x82\x63\x82\x71\x82\x68\x82\x75\x82\x64   \x81\x46     1440 \x81\x69"
      "0x05A0\x81\x6A\r\n"
      //   ＢＹＴＥ      ／  ＳＥＣＴＥＲ ：      512 （0x0200）\r\n\r\n
      "  \x82\x61\x82\x78\x82\x73\x82\x64      \x81\x5E  "
      "\x82\x72\x82\x64\x82\x62\x82\x73\x82\x64\x82\x71 \x81\x46      512 \x81\x69"
      "0x0200\x81\x6A\r\n\r\n"
      //   ＢＹＴＥ      ／  ＤＲＩＶＥ   ：   737280 （720.0ｋＢ）\r\n
      "  \x82\x61\x82\x78\x82\x73\x82\x64      \x81\x5E  "
      "\x82\x63\x82\x71\x82\x68\x82\x75\x82\x64   \x81\x46   737280 \x81\x69"
      "720.0\x82\x8B\x82\x61\x81\x6A\r\n";
  EXPECT_EQ(dos.ConsoleBytes(), expected);
}

// Drive 2 is shown as C, counting from 0 for A. 65535 * 2048 = 134215680 bytes is 127 MB with a
// rest of 1046528, which rounds to ten tenths and carries to 128.0.
TEST(DiskStatus, DriveLetterAndNineDigitByteCount) {
  FakeDos dos;
  RunState run(dos);
  ReportDiskStatus(run, 2, 65535, 2048);
  const std::string& out = dos.ConsoleBytes();

  // ＤＲＩＶＥ:Ｃ
  EXPECT_NE(out.find("\x82\x63\x82\x71\x82\x68\x82\x75\x82\x64:\x82\x62\r\n\r\n"),
            std::string::npos);
  // The hexadecimal field keeps four digits; the 8-wide fields grow.
  EXPECT_NE(out.find("   65535 \x81\x69"
                     "0xFFFF\x81\x6A\r\n"),
            std::string::npos);
  // Small values are padded on the left: with spaces in the decimal field, with zeros to four
  // digits in the hexadecimal one.
  EXPECT_NE(out.find("    2048 \x81\x69"
                     "0x0800\x81\x6A\r\n\r\n"),
            std::string::npos);
  //   ＢＹＴＥ      ／  ＤＲＩＶＥ   ： 134215680 （128.0ＭＢ）\r\n, the summary's end
  const std::string lastLine =
      "  \x82\x61\x82\x78\x82\x73\x82\x64      \x81\x5E  "
      "\x82\x63\x82\x71\x82\x68\x82\x75\x82\x64   \x81\x46 134215680 \x81\x69"
      "128.0\x82\x6C\x82\x61\x81\x6A\r\n";
  // Must stop the test here: with a shorter output the unsigned subtraction below would wrap and
  // substr would throw.
  ASSERT_GE(out.size(), lastLine.size());
  EXPECT_EQ(out.substr(out.size() - lastLine.size()), lastLine);
}

// The summary belongs on the console even when the dump goes to a file, so it must not follow
// DumpOutput.
TEST(DiskStatus, WritesNothingToTheDumpOutput) {
  FakeDos dos;
  RunState run(dos);
  TextStream* file = dos.OpenOutputFile("OUT.TXT");
  run.Settings.DumpOutput = file;
  run.Settings.OutputFileName = "OUT.TXT";
  ReportDiskStatus(run, 0, 2880, 512);
  EXPECT_EQ(dos.FileBytes("OUT.TXT"), "");
  // Shows that a summary was in fact written, without which the empty file would prove nothing.
  // 2880 * 512 = 1474560 bytes leaves a rest of 425984 above 1 MB, about 4.06 tenths, hence 1.4.
  EXPECT_NE(dos.ConsoleBytes().find("1474560 \x81\x69"
                                    "1.4\x82\x6C\x82\x61\x81\x6A"),
            std::string::npos);
}

}  // namespace
}  // namespace zonpel
