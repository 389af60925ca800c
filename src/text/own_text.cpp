// zonpel's own text: the encoding a stream gets, and text written in it.
#include "text/own_text.h"

#include <cstring>
#include <string>

#include "core/hex.h"
#include "text/shift_jis.h"
#include "text/utf8.h"

namespace zonpel {

namespace {}  // namespace

// Chooses the encoding of zonpel's own text and converts UTF-8 into it. An exact "sjis" or "utf8"
// wins over the locale, any other setting is ignored, and ASCII is the last resort. WriteOwnText
// passes UTF-8 through and otherwise builds the whole output before a single Put, with
// Utf8CharToShiftJis converting one character at a time.
OwnEncoding ChooseOwnEncoding(const char* setting, LocaleCharset locale) {
  if (setting != nullptr && std::strcmp(setting, "sjis") == 0) return OwnEncoding::ShiftJis;
  if (setting != nullptr && std::strcmp(setting, "utf8") == 0) return OwnEncoding::Utf8;
  if (CountsAsUtf8(locale)) return OwnEncoding::Utf8;
  return locale == LocaleCharset::ShiftJis ? OwnEncoding::ShiftJis : OwnEncoding::Ascii;
}

size_t Utf8CharToShiftJis(const uint8_t* p, size_t left, char (&out)[kMaxShiftJisOfChar],
                          size_t& size) {
  uint32_t cp = 0;
  size_t len = Utf8CharAt(p, left, cp);
  // Code 0 leads to escapes: for malformed bytes, for C1 controls and for characters that
  // Shift_JIS lacks.
  uint16_t code = len > 0 && cp > 0x9F ? ShiftJisCodeOf(cp) : 0;
  size = 0;
  if (code > 0xFF) out[size++] = static_cast<char>(code >> 8);
  if (code != 0) {
    out[size++] = static_cast<char>(code & 0xFF);
    return len;
  }
  // A malformed byte is consumed alone, so the callers' loops always advance. A three-byte
  // character without a code becomes three \xHH escapes.
  if (len == 0) len = 1;
  for (size_t i = 0; i < len; ++i) {
    size = static_cast<size_t>(PutEscape(out + size, p[i]) - out);
  }
  return len;
}

void WriteOwnText(const OwnStream& to, std::string_view text) {
  if (to.Sink == nullptr) return;
  if (to.Encoding == OwnEncoding::Utf8) {
    to.Sink->Put(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    return;
  }
  const uint8_t* p = reinterpret_cast<const uint8_t*>(text.data());
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    if (p[i] < 0x80) {
      out += static_cast<char>(p[i++]);
    } else if (to.Encoding == OwnEncoding::ShiftJis) {
      char piece[kMaxShiftJisOfChar];
      size_t size;
      i += Utf8CharToShiftJis(p + i, text.size() - i, piece, size);
      out.append(piece, size);
    } else {
      char escaped[kEscapeSize];
      out.append(escaped, PutEscape(escaped, p[i]));
      ++i;
    }
  }
  to.Sink->Put(reinterpret_cast<const uint8_t*>(out.data()), out.size());
}

}  // namespace zonpel
