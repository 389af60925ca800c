// The option table: every option of every command in one row (its letter, its value, the
// usage line, the --help line, the commands that take it), read by the parsers, the usage,
// --help, the hints and the tests that hold the manuals and the bash completion to it.
//
//   {OptionId::First, 'B', "", ValueKind::Hex, kDump | kMap | kFind, usage, help, meaning}
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

namespace zonpel {

// The commands, one bit each, so that a row names every command that takes its option.
using CommandSet = uint16_t;
inline constexpr CommandSet kDump = 1u << 0;  // zonpel DRIVE [OPTION]...
inline constexpr CommandSet kMap = 1u << 1;   // zonpel --map
inline constexpr CommandSet kFind = 1u << 2;  // zonpel --find
inline constexpr CommandSet kList = 1u << 3;  // zonpel --list
inline constexpr CommandSet kCopy = 1u << 4;  // zonpel --copy
inline constexpr CommandSet kInfo = 1u << 5;  // zonpel --info
inline constexpr CommandSet kRaw = 1u << 6;   // zonpel --raw
inline constexpr CommandSet kView = 1u << 7;  // zonpel --view

enum class OptionId : uint8_t {
  Page,
  First,
  Last,
  Count,
  Chars,
  Ascii,
  ShiftJis,
  Jis,
  File,
  Status,
  Forced,
  Picture,
  All,
};

enum class ValueKind : uint8_t {
  None,  // the letter alone (the dump also takes anything after it)
  Hex,   // hexadecimal digits right after the letter
  Name,  // a file name right after the letter
};

struct OptionRow {
  OptionId Id;
  char Letter;       // after - or /: 'P', '0'; '\0' for a long word
  const char* Also;  // more characters that name the same option ("O" for -0)
  const char* Long;  // the whole word of a long option ("--picture"), or nullptr
  ValueKind Value;
  CommandSet Commands;      // the commands that take it
  const char* Usage;        // the dump's usage line (Shift_JIS), or nullptr when not shown
  const char* Help;         // --help's line up to the meaning, padded to its column
  const char* MeaningUtf8;  // the usage line's meaning in UTF-8, or nullptr
};

inline constexpr size_t kOptionCount = 13;
extern const OptionRow kOptions[kOptionCount];

// The usage's heading line (Shift_JIS), before the option lines.
extern const char kUsageHeading[];

// The row of the option that word names for command, or nullptr. A short option is named by
// the word's second character (either case of a letter); a long one by the whole word.
const OptionRow* FindOption(const char* word, CommandSet command);

// The value of at most most hexadecimal digits from digits on; any other character counts
// as the digit 0, and the value wraps as an unsigned 32-bit number.
uint32_t ReadHex(const char* digits, size_t most);

// The hexadecimal value from the word's third character on, at most four digits; any other
// character counts as the digit 0. Wraps as an unsigned 16-bit number.
uint16_t ParseHexValue(const char* word);

// The drive index of a drive word: its first character less 'A', folded for small letters.
// Any character gives an index; a letter gives 0 to 25.
uint8_t DriveIndexOf(const char* driveWord);

// -B, -E and -L of a command whose sector numbers are 32-bit (8 hexadecimal digits); 0 for
// -E or -L is as if it were not given, as in the dump.
struct RangeWords {
  uint32_t First = 0;
  bool HasFirst = false, HasLast = false, HasCount = false;
  uint32_t Last = 0, Count = 0;
};

// Takes word into range when row is -B, -E or -L. Returns false for any other row.
bool TakeRangeWord(const OptionRow& row, const char* word, RangeWords& range);

// Whether a command takes operands after its drive: Taken, a word that does not start with
// '-' and every word after "--"; None, no word but its options ("--" included).
enum class Operands : uint8_t { Taken, None };

// Reads the words of a command after its drive (argv[3] on) by the option table: calls
// visit(word, row) for each option of command, and visit(word, nullptr) for each operand
// (visit(word, row, index) where visit takes the word's index in argv too).
// A word that is no option of command (a letter that takes no value must be the whole
// word), or an operand where it takes none, stops the reading, as does visit returning
// false. Returns the index of that word, 0 when none.
template <class Visit>
int ForEachCommandWord(int argc, char** argv, CommandSet command, Visit&& visit,
                       Operands operands = Operands::Taken);

// The word that names row as the synopses and manuals spell it: its long word, or - and its
// letter (in lowercase for an option that the dump does not take: -a).
std::string OptionWord(const OptionRow& row);

// The option words of command as a list for a sentence, in the table's order, capital
// aliases included: "-B, -E, -L or --picture".
std::string OptionList(CommandSet command, bool aliases);

template <class Visit>
int ForEachCommandWord(int argc, char** argv, CommandSet command, Visit&& visit,
                       Operands operands) {
  const bool taken = operands == Operands::Taken;
  bool after = false;  // after --, every word is an operand
  for (int i = 3; i < argc; ++i) {
    const char* w = argv[i];
    if (taken && !after && w[0] == '-' && w[1] == '-' && w[2] == '\0') {
      after = true;
      continue;
    }
    const OptionRow* row = nullptr;
    if (!after && w[0] == '-') {
      row = FindOption(w, command);
      if (row == nullptr ||
          (row->Value == ValueKind::None && row->Long == nullptr && w[2] != '\0')) {
        return i;
      }
    } else if (!taken) {
      return i;
    }
    if constexpr (std::is_invocable_v<Visit, const char*, const OptionRow*, int>) {
      if (!visit(w, row, i)) return i;
    } else {
      if (!visit(w, row)) return i;
    }
  }
  return 0;
}

}  // namespace zonpel
