// The Windows console: Shift_JIS text as the console's WriteConsoleW gets it (through a
// writer that records it), redirected output as exact bytes, UTF-8 on request, the choice
// between them, and output files with UTF-8 names.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "host_windows/console.h"
#include "host_windows/console_sink.h"
#include "host_windows/wide_text.h"
#include "windows_test_support.h"

namespace {

using namespace zonpel;
using zonpel::testing::Pipe;
using zonpel::testing::ScratchFolder;

struct RecordingWriter : WideWriter {
  std::wstring text;
  int writes = 0;
  void Write(const wchar_t* data, size_t size) override {
    text.append(data, size);
    ++writes;
  }
};

struct ConversionCase {
  const char* what;
  std::string sjis;
  std::wstring wide;
};

const ConversionCase kConversions[] = {
    // "ダンプ" and ASCII; each "\n" reaches the console as CR LF.
    {"pairs and ascii", "\x83\x5F\x83\x93\x83\x76 A\n", L"\x30C0\x30F3\x30D7 A\r\n"},
    // Halfwidth katakana "ｱ" and the halfwidth full stop "｡" are single bytes.
    {"halfwidth", "\xB1\xA1", L"\xFF71\xFF61"},
    // NEC row 13 "①" and an IBM extension "ⅰ", narrow: each gets a blank, as on Linux.
    {"extensions", "\x87\x40\xFA\x40", L"\x2460 \x2170 "},
    // Greek, box drawing and "±" are narrow too; the IBM kanji and "￤" are wide.
    {"narrow and wide pairs", "\x83\x9F\x84\x9F\x81\x7D\xFB\xFC\xFA\x55",
     L"\x0391 \x2500 \x00B1 \x9AD9\xFFE4"},
    // The minus sign of the messages, 0x81 0x7C.
    {"minus sign", "\x81\x7C", L"\xFF0D"},
    // A pair with no character and a user-defined (private-use) pair: each "〓", two
    // columns; the single bytes 0x80 (a C1 control), 0xA0 and 0xFD (private use): each
    // U+FFFD, one column.
    {"no character", "\x85\x40\xF0\x40\x80\xA0\xFD", L"\x3013\x3013\xFFFD\xFFFD\xFFFD"},
    // A lead byte without a trail byte: U+FFFD, then the next byte for itself.
    {"lone lead", "\x82 x", L"\xFFFD x"},
    // Control bytes other than LF pass as they are.
    {"controls", std::string("\r\t\x1B\0", 4), std::wstring(L"\r\t\x1B\0", 4)},
};

TEST(WindowsConsole, WriteConsoleGetsUtf16OfTheShiftJisText) {
  for (const ConversionCase& c : kConversions) {
    RecordingWriter writer;
    auto console =
        MakeHostConsole(INVALID_HANDLE_VALUE, INVALID_HANDLE_VALUE, ConsoleOutput::Wide, &writer);
    console->Console().Write(c.sjis.data(), c.sjis.size());
    // A console stream hands each write on at once: a prompt stands before the key wait.
    EXPECT_EQ(writer.text, c.wide) << c.what;
    console->Finish();
    EXPECT_EQ(writer.text, c.wide) << c.what;
  }
}

// ZONPEL_AMBIGUOUS=wide: no blank after the characters of ambiguous width.
TEST(WindowsConsole, AmbiguousWideWritesNoBlankAfterAmbiguousPairs) {
  RecordingWriter writer;
  auto console = MakeHostConsole(INVALID_HANDLE_VALUE, INVALID_HANDLE_VALUE, ConsoleOutput::Wide,
                                 &writer, AmbiguousWidth::Wide);
  console->Console().Write("\x87\x40\x83\x9F\x81\x7D\x82\xA0\xA1");
  console->Finish();
  EXPECT_EQ(writer.text, L"\x2460\x0391\x00B1\x3042\xFF61");
}

TEST(WindowsConsole, APairSplitBetweenWritesIsOneCharacter) {
  RecordingWriter writer;
  auto console =
      MakeHostConsole(INVALID_HANDLE_VALUE, INVALID_HANDLE_VALUE, ConsoleOutput::Wide, &writer);
  console->Console().Write("a\x83", 2);
  EXPECT_EQ(writer.text, L"a");
  console->Console().Write("\x5F", 1);
  EXPECT_EQ(writer.text, L"a\x30C0");
  // A lead byte still waiting at the end becomes U+FFFD.
  console->Console().Write("\x83", 1);
  console->Finish();
  EXPECT_EQ(writer.text, L"a\x30C0\xFFFD");
}

TEST(WindowsConsole, RedirectedOutputGetsTheExactBytesAndUtf8OnRequest) {
  const std::string text = "\x83\x5F\xB1\x85\x40 z\n";
  struct Case {
    ConsoleOutput output;
    std::string bytes;
  } cases[] = {
      {ConsoleOutput::ShiftJis, "\x83\x5F\xB1\x85\x40 z\r\n"},
      {ConsoleOutput::Utf8, "\xE3\x83\x80\xEF\xBD\xB1\xE3\x80\x93 z\r\n"},
  };
  for (const Case& c : cases) {
    Pipe pipe;
    auto console = MakeHostConsole(pipe.write, INVALID_HANDLE_VALUE, c.output);
    console->Console().Write(text.data(), text.size());
    console->Finish();
    console.reset();
    pipe.CloseWrite();
    EXPECT_EQ(pipe.ReadAll(), c.bytes);
  }
}

TEST(WindowsConsole, TheSettingOrTheConsoleChoosesTheOutput) {
  struct Case {
    const char* setting;
    bool console;
    ConsoleOutput output;
  } cases[] = {
      {nullptr, true, ConsoleOutput::Wide},    {nullptr, false, ConsoleOutput::ShiftJis},
      {"sjis", true, ConsoleOutput::ShiftJis}, {"utf8", false, ConsoleOutput::Utf8},
      {"utf8", true, ConsoleOutput::Utf8},     {"UTF8", true, ConsoleOutput::Wide},
      {"", false, ConsoleOutput::ShiftJis},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChooseConsoleOutput(c.setting, c.console), c.output)
        << (c.setting ? c.setting : "(unset)") << " " << c.console;
  }
}

TEST(WindowsConsole, OutputFileOfAUtf8NameGetsExactBytesAndIsEmptiedFirst) {
  ScratchFolder scratch;
  // "ダンプ.DMP" in UTF-8; Windows must see the name as UTF-16.
  const std::string name = scratch.Utf8Path("\xE3\x83\x80\xE3\x83\xB3\xE3\x83\x97.DMP");
  zonpel::testing::WriteNamedFile(name, "old contents that must go");
  auto console =
      MakeHostConsole(INVALID_HANDLE_VALUE, INVALID_HANDLE_VALUE, ConsoleOutput::ShiftJis);
  TextStream* file = console->OpenOutputFile(name.c_str());
  ASSERT_NE(file, nullptr);
  file->Write("\x83\x5F\n");
  console->CloseOutputFile(file);
  EXPECT_NE(GetFileAttributesW(WideFromUtf8(name).c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(zonpel::testing::ReadNamedFile(name), "\x83\x5F\r\n");
  // A folder that does not exist: no stream.
  EXPECT_EQ(console->OpenOutputFile(scratch.Utf8Path("none\\x.DMP").c_str()), nullptr);
}

}  // namespace
