// The option table and the readers of option words: one row per option, in the order of the
// usage; one hexadecimal reader and one drive-word reader for every command.
#include "main/options.h"

#include <cstring>
#include <iterator>

#include "text/translate.h"

namespace zonpel {

// \n  ＺＯＮＰＥＬ ドライブ名 [オプション]\n\n\tオプション\n
const char kUsageHeading[] =
    "\n  \x82\x79\x82\x6E\x82\x6D\x82\x6F\x82\x64\x82\x6B \x83\x68\x83\x89\x83\x43\x83\x75\x96"
    "\xBC [\x83\x49\x83\x76\x83\x56\x83\x87\x83\x93]\n\n\t\x83\x49\x83\x76\x83\x56\x83\x87\x83"
    "\x93\n";

// In the usage lines the minus sign before each option is 0x81 0x7C; "16" and "File" are
// plain ASCII, everything else fullwidth. The help line is padded so that the meaning, or
// nothing in ASCII, follows it.
const OptionRow kOptions[] = {
    {OptionId::Page, 'P', "", nullptr, ValueKind::None, kDump,
     // \t  −Ｐ      ・・・一画面ずつ表示\n
     "\t  \x81\x7C\x82\x6F      \x81\x45\x81\x45\x81\x45\x88\xEA\x89\xE6\x96\xCA\x82\xB8\x82"
     "\xC2\x95\x5C\x8E\xA6\n",
     N_("  -P        one screen page at a time, any key goes on  "), "一画面ずつ表示"},
    {OptionId::First, 'B', "", nullptr, ValueKind::Hex, kDump | kMap | kFind | kRaw | kView,
     // \t  −Ｂ16進数・・・開始セクタ番号\n
     "\t  \x81\x7C\x82\x61"
     "16\x90\x69\x90\x94\x81\x45\x81\x45\x81\x45\x8A\x4A\x8E\x6E\x83\x5A\x83\x4E\x83\x5E\x94"
     "\xD4\x8D\x86\n",
     N_("  -Bhex     first sector (default 0)                    "), "開始セクタ番号"},
    {OptionId::Last, 'E', "", nullptr, ValueKind::Hex, kDump | kMap | kFind | kRaw,
     // \t  −Ｅ16進数・・・終了セクタ番号\n
     "\t  \x81\x7C\x82\x64"
     "16\x90\x69\x90\x94\x81\x45\x81\x45\x81\x45\x8F\x49\x97\xB9\x83\x5A\x83\x4E\x83\x5E\x94"
     "\xD4\x8D\x86\n",
     N_("  -Ehex     last sector, included                       "), "終了セクタ番号"},
    {OptionId::Count, 'L', "", nullptr, ValueKind::Hex, kDump | kMap | kFind | kRaw,
     // \t  −Ｌ16進数・・・表示セクタ数\n
     "\t  \x81\x7C\x82\x6B"
     "16\x90\x69\x90\x94\x81\x45\x81\x45\x81\x45\x95\x5C\x8E\xA6\x83\x5A\x83\x4E\x83\x5E\x90"
     "\x94\n",
     N_("  -Lhex     number of sectors (wins over -E)            "), "表示セクタ数"},
    {OptionId::Chars, 'C', "", nullptr, ValueKind::None, kDump | kView,
     // \t  −Ｃ      ・・・文字のみ表示\n
     "\t  \x81\x7C\x82\x62      \x81\x45\x81\x45\x81\x45\x95\xB6\x8E\x9A\x82\xCC\x82\xDD\x95"
     "\x5C\x8E\xA6\n",
     N_("  -C        characters only, 64 to a line               "), "文字のみ表示"},
    {OptionId::Ascii, '0', "O", nullptr, ValueKind::None, kDump | kFind | kView,
     // \t  −０      ・・・アスキ−文字表示\n
     "\t  \x81\x7C\x82\x4F      \x81\x45\x81\x45\x81\x45\x83\x41\x83\x58\x83\x4C\x81\x7C\x95"
     "\xB6\x8E\x9A\x95\x5C\x8E\xA6\n",
     N_("  -0, -O    ASCII character column                      "), "アスキ－文字表示"},
    {OptionId::ShiftJis, '1', "", nullptr, ValueKind::None, kDump | kFind | kView,
     // \t  −１      ・・・シフトＪＩＳコードで表示\n
     "\t  \x81\x7C\x82\x50      \x81\x45\x81\x45\x81\x45\x83\x56\x83\x74\x83\x67\x82\x69\x82"
     "\x68\x82\x72\x83\x52\x81\x5B\x83\x68\x82\xC5\x95\x5C\x8E\xA6\n",
     N_("  -1        Shift_JIS character column (the default)    "), "シフトＪＩＳコードで表示"},
    {OptionId::Jis, '2', "", nullptr, ValueKind::None, kDump | kFind | kView,
     // \t  −２      ・・・ＪＩＳコードで表示\n
     "\t  \x81\x7C\x82\x51      \x81\x45\x81\x45\x81\x45\x82\x69\x82\x68\x82\x72\x83\x52\x81"
     "\x5B\x83\x68\x82\xC5\x95\x5C\x8E\xA6\n",
     N_("  -2        JIS character column, shown as Shift_JIS    "), "ＪＩＳコードで表示"},
    {OptionId::File, 'F', "", nullptr, ValueKind::Name, kDump | kCopy | kRaw,
     // \t  −ＦFile名・・・ファイルに出力\n
     "\t  \x81\x7C\x82\x65"
     "File\x96\xBC\x81\x45\x81\x45\x81\x45\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xC9\x8F\x6F\x97"
     "\xCD\n",
     N_("  -Fname    dump into a file (-F alone: A_DRIVE.DMP)    "), "ファイルに出力"},
    {OptionId::Status, 'D', "", nullptr, ValueKind::None, kDump,
     // \t  −Ｄ      ・・・ディスク状況表示\n
     "\t  \x81\x7C\x82\x63      \x81\x45\x81\x45\x81\x45\x83\x66\x83\x42\x83\x58\x83\x4E\x8F"
     "\xF3\x8B\xB5\x95\x5C\x8E\xA6\n",
     N_("  -D        a summary of the drive instead of a dump    "), "ディスク状況表示"},
    {OptionId::Forced, 'G', "", nullptr, ValueKind::None, kDump,
     // \t  −Ｇ      ・・・強引にダンプ表示\n
     "\t  \x81\x7C\x82\x66      \x81\x45\x81\x45\x81\x45\x8B\xAD\x88\xF8\x82\xC9\x83\x5F\x83"
     "\x93\x83\x76\x95\x5C\x8E\xA6\n",
     N_("  -G        forced: dump what reads, errors or not      "), "強引にダンプ表示"},
    {OptionId::Picture, '\0', "", "--picture", ValueKind::None, kMap, nullptr, nullptr, nullptr},
    {OptionId::All, 'A', "", nullptr, ValueKind::None, kList | kCopy, nullptr, nullptr, nullptr},
};
static_assert(std::size(kOptions) == kOptionCount);

namespace {

// Whether c names the option of a row by its letter: either case of a letter, or one of
// its other characters (in either case too).
bool NamesShort(const OptionRow& row, uint8_t c) {
  if (row.Letter == '\0' || c == '\0') return false;
  const uint8_t folded = (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 0x20) : c;
  if (folded == static_cast<uint8_t>(row.Letter)) return true;
  for (const char* a = row.Also; *a != '\0'; ++a) {
    if (folded == static_cast<uint8_t>(*a)) return true;
  }
  return false;
}

// The value of one hexadecimal digit; any other character stands for 0.
uint32_t HexDigitValue(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10u;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10u;
  return 0;
}

}  // namespace

const OptionRow* FindOption(const char* word, CommandSet command) {
  // An empty word (possible on some command lines) has no second character.
  if (word[0] == '\0') return nullptr;
  for (const OptionRow& row : kOptions) {
    if ((row.Commands & command) == 0) continue;
    if (row.Long != nullptr ? std::strcmp(word, row.Long) == 0
                            : NamesShort(row, static_cast<uint8_t>(word[1]))) {
      return &row;
    }
  }
  return nullptr;
}

uint32_t ReadHex(const char* digits, size_t most) {
  uint32_t value = 0;
  for (size_t i = 0; i < most && digits[i] != '\0'; ++i) {
    value = value * 16 + HexDigitValue(static_cast<uint8_t>(digits[i]));
  }
  return value;
}

uint16_t ParseHexValue(const char* word) {
  // The value starts at the third character; a shorter word has none (and an empty word
  // has no second character to step over).
  if (word[0] == '\0' || word[1] == '\0') return 0;
  return static_cast<uint16_t>(ReadHex(word + 2, 4));
}

uint8_t DriveIndexOf(const char* driveWord) {
  uint8_t index = static_cast<uint8_t>(static_cast<uint8_t>(driveWord[0]) - 0x41);
  // Small letters land 0x20 higher. The bound is 26, not 25, so '[' stays 26.
  if (index > 0x1A) index = static_cast<uint8_t>(index - 0x20);
  return index;
}

bool TakeRangeWord(const OptionRow& row, const char* word, RangeWords& range) {
  switch (row.Id) {
    case OptionId::First:
      range.First = ReadHex(word + 2, 8);
      range.HasFirst = true;
      return true;
    case OptionId::Last:
      range.Last = ReadHex(word + 2, 8);
      range.HasLast = range.Last != 0;
      return true;
    case OptionId::Count:
      range.Count = ReadHex(word + 2, 8);
      range.HasCount = range.Count != 0;
      return true;
    default:
      return false;
  }
}

std::string OptionWord(const OptionRow& row) {
  if (row.Long != nullptr) return row.Long;
  // An option that the dump does not take is spelled in lowercase, as the synopses of its
  // commands write it (-a); the dump's own letters as its usage writes them.
  const bool lower = (row.Commands & kDump) == 0 && row.Letter >= 'A' && row.Letter <= 'Z';
  return std::string("-") + static_cast<char>(lower ? row.Letter + 0x20 : row.Letter);
}

std::string OptionList(CommandSet command, bool aliases) {
  std::string words[2 * kOptionCount];
  size_t count = 0;
  for (const OptionRow& row : kOptions) {
    if ((row.Commands & command) == 0) continue;
    if (row.Long != nullptr) {
      words[count++] = row.Long;
      continue;
    }
    words[count++] = OptionWord(row);
    for (const char* a = row.Also; aliases && *a != '\0'; ++a)
      words[count++] = std::string("-") + *a;
  }
  std::string list;
  for (size_t i = 0; i < count; ++i) {
    // TRANSLATORS: between the last two options of a list: "-P, -B, -D or -G".
    if (i > 0) list += i + 1 == count ? Tr(N_(" or ")) : ", ";
    list += words[i];
  }
  return list;
}

}  // namespace zonpel
