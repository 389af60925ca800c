// Names into text, and text into Shift_JIS by the table that zonpel carries.
#include "volume/name_text.h"

#include "core/hex.h"
#include "text/shift_jis.h"
#include "text/utf8.h"

namespace zonpel {

namespace {

constexpr uint32_t kReplacement = 0xFFFD;

// The code point at text[i] and its length in bytes; a byte that starts no well-formed
// character (text/utf8.h) is U+FFFD, one byte.
uint32_t DecodeUtf8(std::string_view text, size_t i, size_t& length) {
  uint32_t c;
  length = Utf8CharAt(reinterpret_cast<const uint8_t*>(text.data()) + i, text.size() - i, c);
  if (length != 0) return c;
  length = 1;
  return kReplacement;
}

uint8_t FoldAscii(uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 32) : c; }

}  // namespace

void AppendEscaped(std::string_view name, std::string& out, bool separators, bool shiftJisOnly) {
  for (size_t i = 0; i < name.size();) {
    size_t length;
    uint32_t c = DecodeUtf8(name, i, length);
    if (MustEscape(c) || (!separators && (c == '/' || c == '\\'))) {
      // C0, DEL and C1 as their code (\x85 for U+0085), as before; the rest as their bytes.
      std::string bytes;
      if (c < 0x100) {
        bytes += static_cast<char>(c);
      } else {
        AppendUtf8(bytes, c);
      }
      for (unsigned char b : bytes) {
        char escaped[kEscapeSize];
        out.append(escaped, PutEscape(escaped, b));
      }
    } else if (shiftJisOnly && c >= 0x80 && ShiftJisCodeOf(c) == 0) {
      out += '?';
    } else {
      AppendUtf8(out, c);
    }
    i += length;
  }
}

void AppendShortNameBytes(std::string_view bytes, std::string& out) {
  static const char kHex[] = "0123456789ABCDEF";
  for (size_t i = 0; i < bytes.size(); ++i) {
    const uint8_t b = static_cast<uint8_t>(bytes[i]);
    if (IsShiftJisLead(b) && i + 1 < bytes.size() &&
        IsShiftJisTrail(static_cast<uint8_t>(bytes[i + 1]))) {
      out += bytes.substr(i, 2);  // a pair, whose trail may be '\'
      ++i;
    } else if (b < 0x20 || b == 0x7F || b == '/' || b == '\\') {
      out += "\\x";
      out += kHex[b >> 4];
      out += kHex[b & 15];
    } else {
      out += static_cast<char>(b);
    }
  }
}

bool SameName(std::string_view name, std::string_view word) {
  if (name.size() != word.size()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    if (FoldAscii(static_cast<uint8_t>(name[i])) != FoldAscii(static_cast<uint8_t>(word[i]))) {
      return false;
    }
  }
  return true;
}

void ShiftJisCharset::FromShiftJis(const uint8_t* bytes, size_t size, std::string& out) {
  for (size_t i = 0; i < size; ++i) {
    uint8_t b = bytes[i];
    if (!IsShiftJisLead(b)) {
      uint16_t c = ShiftJisSingleCodePoint(b);
      AppendUtf8(out, c != 0 || b == 0 ? c : kReplacement);
    } else if (i + 1 < size && IsShiftJisTrail(bytes[i + 1])) {
      uint16_t c = ShiftJisPairCodePoint(b, bytes[++i]);  // the pair is one character
      AppendUtf8(out, c != 0 ? c : kReplacement);
    } else {
      AppendUtf8(out, kReplacement);  // a lead byte with no trail: the next byte is read anew
    }
  }
}

bool ShiftJisCharset::ToShiftJis(std::string_view utf8, std::string& out) {
  bool all = true;
  for (size_t i = 0; i < utf8.size();) {
    size_t length;
    uint32_t c = DecodeUtf8(utf8, i, length);
    uint16_t code = c < 0x80 ? static_cast<uint16_t>(c) : ShiftJisCodeOf(c);
    if (c < 0x80 || code != 0) {
      if (code > 0xFF) out += static_cast<char>(code >> 8);
      out += static_cast<char>(code & 0xFF);
    } else {
      out += '?';
      all = false;
    }
    i += length;
  }
  return all;
}

}  // namespace zonpel
