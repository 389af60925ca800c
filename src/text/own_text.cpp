// zonpel's own text: the encoding a stream gets, and text written in it.
#include "text/own_text.h"

#include <cstring>
#include <string>

namespace zonpel {

OwnEncoding ChooseOwnEncoding(const char* setting, LocaleCharset locale) {
  if (setting != nullptr && std::strcmp(setting, "sjis") == 0) return OwnEncoding::ShiftJis;
  if (setting != nullptr && std::strcmp(setting, "utf8") == 0) return OwnEncoding::Utf8;
  if (CountsAsUtf8(locale)) return OwnEncoding::Utf8;
  return locale == LocaleCharset::ShiftJis ? OwnEncoding::ShiftJis : OwnEncoding::Ascii;
}

void WriteOwnText(const OwnStream& to, std::string_view text) {
  if (to.Sink == nullptr) return;
  if (to.Encoding == OwnEncoding::Utf8) {
    to.Sink->Put(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    return;
  }
  static constexpr char kHexDigits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    uint8_t b = static_cast<uint8_t>(c);
    if (b < 0x80) {
      out += c;
    } else {
      out += {'\\', 'x', kHexDigits[b >> 4], kHexDigits[b & 0x0F]};
    }
  }
  to.Sink->Put(reinterpret_cast<const uint8_t*>(out.data()), out.size());
}

}  // namespace zonpel
