// Shift_JIS to UTF-8 through tables built with iconv once.
#include "host/utf8_sink.h"

#include <iconv.h>
#include <locale.h>
#include <wchar.h>

namespace zonpel {

namespace {

constexpr uint8_t kGeta[3] = {0xE3, 0x80, 0x93};         // 〓 U+3013, for a pair
constexpr uint8_t kReplacement[3] = {0xEF, 0xBF, 0xBD};  // U+FFFD, for a single byte

// Converts one code of one or two bytes; returns the UTF-8 size, 0 when there is no
// character, a private-use one, or a control character (C1 codes must never reach a
// terminal). *codePoint is the character.
uint8_t ConvertOne(iconv_t cd, const uint8_t* code, size_t codeSize, uint8_t out[3],
                   uint32_t* codePoint) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char in[2] = {static_cast<char>(code[0]), codeSize > 1 ? static_cast<char>(code[1]) : '\0'};
  char result[8];
  char* inPtr = in;
  size_t inLeft = codeSize;
  char* outPtr = result;
  size_t outLeft = sizeof result;
  if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) || inLeft != 0)
    return 0;
  size_t size = sizeof result - outLeft;
  if (size < 2 || size > 3) return 0;  // ASCII or beyond the BMP: not a character here
  const auto* u = reinterpret_cast<const uint8_t*>(result);
  uint32_t cp = size == 2 ? ((u[0] & 0x1Fu) << 6) | (u[1] & 0x3Fu)
                          : ((u[0] & 0x0Fu) << 12) | ((u[1] & 0x3Fu) << 6) | (u[2] & 0x3Fu);
  if (cp >= 0x80 && cp <= 0x9F) return 0;
  if (cp >= 0xE000 && cp <= 0xF8FF) return 0;
  for (size_t i = 0; i < size; ++i) out[i] = u[i];
  *codePoint = cp;
  return static_cast<uint8_t>(size);
}

// The columns that a terminal gives a character: glibc's width in C.UTF-8 when that locale
// exists, else the columns of the bytes it stands for.
class ColumnWidths {
 public:
  ColumnWidths() : utf8_(newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0))) {
    if (utf8_ != static_cast<locale_t>(0)) saved_ = uselocale(utf8_);
  }
  ~ColumnWidths() {
    if (utf8_ == static_cast<locale_t>(0)) return;
    uselocale(saved_);
    freelocale(utf8_);
  }
  ColumnWidths(const ColumnWidths&) = delete;
  ColumnWidths& operator=(const ColumnWidths&) = delete;

  int Of(uint32_t codePoint, int bytes) const {
    if (utf8_ == static_cast<locale_t>(0)) return bytes;
    return wcwidth(static_cast<wchar_t>(codePoint));
  }

 private:
  locale_t utf8_;
  locale_t saved_ = static_cast<locale_t>(0);
};

}  // namespace

std::unique_ptr<Utf8Sink> Utf8Sink::Make(ByteSink& next, const char* fromCode) {
  std::unique_ptr<Utf8Sink> sink(new Utf8Sink(next));
  if (!sink->BuildTables(fromCode)) return nullptr;
  return sink;
}

bool Utf8Sink::BuildTables(const char* fromCode) {
  iconv_t cd = iconv_open("UTF-8", fromCode);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  ColumnWidths widths;
  uint32_t cp = 0;
  for (unsigned b = 0x80; b <= 0xFF; ++b) {
    Utf8Char& c = singles_[b - 0x80];
    if (IsLead(static_cast<uint8_t>(b))) continue;  // a lead byte alone has no character
    uint8_t code = static_cast<uint8_t>(b);
    c.size = ConvertOne(cd, &code, 1, c.bytes, &cp);
    if (c.size > 0 && widths.Of(cp, 1) != 1) c.size = 0;
  }
  for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
    if (!IsLead(static_cast<uint8_t>(lead))) continue;
    for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
      Utf8Char& c = pairs_[LeadIndex(static_cast<uint8_t>(lead))][trail - 0x40];
      if (!IsTrail(static_cast<uint8_t>(trail))) continue;
      uint8_t code[2] = {static_cast<uint8_t>(lead), static_cast<uint8_t>(trail)};
      c.size = ConvertOne(cd, code, 2, c.bytes, &cp);
      if (c.size == 0) continue;
      int width = widths.Of(cp, 2);
      if (width == 1) {
        c.bytes[c.size++] = ' ';
      } else if (width != 2) {
        c.size = 0;  // no columns, or none known: 〓 keeps the two
      }
    }
  }
  iconv_close(cd);
  return true;
}

void Utf8Sink::Drain() {
  if (used_ > 0) next_.Put(out_, used_);
  used_ = 0;
}

void Utf8Sink::EmitByte(uint8_t b) {
  if (used_ == kOutSize) Drain();
  out_[used_++] = b;
}

void Utf8Sink::Emit(const Utf8Char& c, bool pair) {
  if (kOutSize - used_ < sizeof c.bytes) Drain();
  const uint8_t* bytes = c.size > 0 ? c.bytes : pair ? kGeta : kReplacement;
  size_t size = c.size > 0 ? c.size : pair ? sizeof kGeta : sizeof kReplacement;
  for (size_t i = 0; i < size; ++i) out_[used_++] = bytes[i];
}

void Utf8Sink::Put(const uint8_t* data, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    uint8_t b = data[i];
    if (leadWaiting_) {
      leadWaiting_ = false;
      if (IsTrail(b)) {
        Emit(pairs_[LeadIndex(lead_)][b - 0x40], true);
        continue;
      }
      // The lead byte had no partner; the byte after it stands for itself.
      Emit(Utf8Char{}, false);
    }
    if (b < 0x80) {
      EmitByte(b);
    } else if (IsLead(b)) {
      leadWaiting_ = true;
      lead_ = b;
    } else {
      Emit(singles_[b - 0x80], false);
    }
  }
  Drain();
}

void Utf8Sink::Flush() {
  if (leadWaiting_) {
    leadWaiting_ = false;
    Emit(Utf8Char{}, false);
  }
  Drain();
  next_.Flush();
}

}  // namespace zonpel
