// The encoding of zonpel's own text, the words that it adds around the Shift_JIS bytes of
// its dumps: --help, --version and the lines on standard error. They have no DOS bytes to
// keep, so they are written for the person who reads them:
//
//   locale UTF-8, or C/POSIX (no LANG at all)  UTF-8, LF
//   ZONPEL_CONSOLE=sjis, or a Shift_JIS locale  Shift_JIS, LF
//   any other locale                            ASCII, the rest escaped as \xHH
//
// Each stream is chosen for by itself; what the locale is, the host finds out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/services.h"

namespace zonpel {

// The character set of the locale that a host found for a stream.
enum class LocaleCharset : uint8_t {
  Utf8,
  Posix,  // the C/POSIX locale: nothing set, as on a fresh machine or in a container
  ShiftJis,
  Other,
};

// The encoding of zonpel's own text on a stream. setting: ZONPEL_CONSOLE's value (nullptr
// when unset); "sjis" and "utf8" decide, any other value leaves it to the locale.
OwnEncoding ChooseOwnEncoding(const char* setting, LocaleCharset locale);

// Whether a UTF-8 terminal may be taken for granted: the locale says UTF-8, or it is the
// C/POSIX locale, where a terminal today is almost always UTF-8.
inline bool CountsAsUtf8(LocaleCharset locale) {
  return locale == LocaleCharset::Utf8 || locale == LocaleCharset::Posix;
}

// Whether a stream of zonpel's own text shows Japanese (text/translate.h): UTF-8 and
// Shift_JIS do; ASCII, which would escape every character of it, does not, and stays English.
inline bool ShowsJapanese(OwnEncoding encoding) { return encoding != OwnEncoding::Ascii; }

// The most that one character of UTF-8 becomes in Shift_JIS: four bytes as \xHH.
inline constexpr size_t kMaxShiftJisOfChar = 16;

// The character of UTF-8 text at p (at most left bytes; p[0] from 0x80 up) as zonpel's own
// text in Shift_JIS has it, into out: its Shift_JIS code by zonpel's table; the bytes of a
// character that Shift_JIS lacks, of a C1 control and of a byte that starts no well-formed
// character as \xHH, as ASCII has them. Returns how many bytes of p it took; size gets how
// many it wrote.
size_t Utf8CharToShiftJis(const uint8_t* p, size_t left, char (&out)[kMaxShiftJisOfChar],
                          size_t& size);

// Writes text, zonpel's own in UTF-8 with "\n" line ends, to the stream in one Put, ASCII
// as it is: in UTF-8 all as it is; in Shift_JIS each other character as
// Utf8CharToShiftJis has it; in ASCII every byte from 0x80 up as \xHH. (zonpel's own text
// holds no control but its line ends, tabs and colours, and a caller escapes what it shows
// from outside, as ErrorLine::Path does.)
void WriteOwnText(const OwnStream& to, std::string_view text);

}  // namespace zonpel
