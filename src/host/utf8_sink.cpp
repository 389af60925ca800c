// Shift_JIS to UTF-8 through tables built with iconv once.
#include "host/utf8_sink.h"

#include <errno.h>
#include <iconv.h>
#include <locale.h>
#include <wchar.h>

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zonpel {

namespace {

#if defined(__SSE2__)
constexpr size_t kBlock = 32;

// Copies 32 bytes from in to out; returns a mask of those from 0x80 up, bit i for byte i.
inline unsigned CopyBlock(const uint8_t* in, uint8_t* out) {
  __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
  __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), low);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), high);
  return static_cast<unsigned>(_mm_movemask_epi8(low)) |
         static_cast<unsigned>(_mm_movemask_epi8(high)) << 16;
}
#else
constexpr size_t kBlock = 8;

// Copies 8 bytes from in to out; returns a mask of those from 0x80 up, bit i for byte i.
inline unsigned CopyBlock(const uint8_t* in, uint8_t* out) {
  uint64_t eight;
  std::memcpy(&eight, in, 8);
  std::memcpy(out, &eight, 8);
  unsigned mask = 0;
  for (int i = 0; i < 8; ++i) mask |= ((eight >> (8 * i + 7)) & 1u) << i;
  return mask;
}
#endif

// The character of the UTF-8 sequence of size bytes at u, to be shown: its size, 0 when it
// is ASCII, beyond the BMP, a control character (C1 codes must never reach a terminal) or a
// private-use one. *codePoint is the character.
uint8_t Shown(const uint8_t* u, size_t size, uint32_t* codePoint) {
  if (size < 2 || size > 3) return 0;
  uint32_t cp = size == 2 ? ((u[0] & 0x1Fu) << 6) | (u[1] & 0x3Fu)
                          : ((u[0] & 0x0Fu) << 12) | ((u[1] & 0x3Fu) << 6) | (u[2] & 0x3Fu);
  if (cp >= 0x80 && cp <= 0x9F) return 0;
  if (cp >= 0xE000 && cp <= 0xF8FF) return 0;
  *codePoint = cp;
  return static_cast<uint8_t>(size);
}

// The bytes of the UTF-8 sequence that starts with lead; 0 for a byte that starts none.
size_t SequenceSize(uint8_t lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// Converts one code of one or two bytes; returns the UTF-8 size, 0 when there is no
// character to show. *codePoint is the character.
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
  const auto* u = reinterpret_cast<const uint8_t*>(result);
  uint8_t size = Shown(u, sizeof result - outLeft, codePoint);
  for (size_t i = 0; i < size; ++i) out[i] = u[i];
  return size;
}

constexpr size_t kTrails = 0xFC - 0x40;  // 0x40 to 0xFC without 0x7F

// What ConvertRow found for each trail byte.
struct RowCode {
  uint8_t size = 0;  // as ConvertOne returns it
  uint8_t bytes[3] = {};
  uint32_t codePoint = 0;
};

// Converts every pair of a lead byte at once: one call of iconv for the row, and one more
// for each pair that has no character, so that a sink is made quickly. Each pair gives one
// character; where iconv does otherwise, returns false and the row is left to ConvertOne.
bool ConvertRow(iconv_t cd, uint8_t lead, RowCode codes[256]) {
  char in[2 * kTrails];
  uint8_t trails[kTrails];
  size_t n = 0;
  for (unsigned t = 0x40; t <= 0xFC; ++t) {
    if (t == 0x7F) continue;
    trails[n] = static_cast<uint8_t>(t);
    in[2 * n] = static_cast<char>(lead);
    in[2 * n + 1] = static_cast<char>(t);
    ++n;
  }
  bool none[kTrails] = {};
  char out[4 * kTrails];
  char* inPtr = in;
  size_t inLeft = sizeof in;
  char* outPtr = out;
  size_t outLeft = sizeof out;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  while (inLeft > 0 && iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1)) {
    size_t at = static_cast<size_t>(inPtr - in);
    if (errno != EILSEQ || at % 2 != 0) return false;
    none[at / 2] = true;  // this pair has no character; go on after it
    inPtr += 2;
    inLeft -= 2;
  }
  if (inLeft != 0) return false;
  const auto* u = reinterpret_cast<const uint8_t*>(out);
  const auto* uEnd = reinterpret_cast<const uint8_t*>(outPtr);
  for (size_t k = 0; k < n; ++k) {
    RowCode& c = codes[trails[k]];
    if (none[k]) continue;
    size_t size = u < uEnd ? SequenceSize(*u) : 0;
    if (size == 0 || size > static_cast<size_t>(uEnd - u)) return false;
    c.size = Shown(u, size, &c.codePoint);
    for (size_t i = 0; i < c.size; ++i) c.bytes[i] = u[i];
    u += size;
  }
  return u == uEnd;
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
    if (IsLead(static_cast<uint8_t>(b))) {
      // A lead byte alone has no character; one with no trail byte after it is U+FFFD.
      rows_[b - 0x80] = static_cast<uint16_t>(LeadIndex(static_cast<uint8_t>(b)) * 256);
      continue;
    }
    uint8_t code = static_cast<uint8_t>(b);
    c.size = ConvertOne(cd, &code, 1, c.bytes, &cp);
    if (c.size == 0 || widths.Of(cp, 1) != 1) c = kReplacement;
  }
  for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
    if (!IsLead(static_cast<uint8_t>(lead))) continue;
    RowCode codes[256];
    bool whole = ConvertRow(cd, static_cast<uint8_t>(lead), codes);
    for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
      Utf8Char& c = pairs_[LeadIndex(static_cast<uint8_t>(lead)) * 256 + trail];
      if (!IsTrail(static_cast<uint8_t>(trail))) continue;  // stays size 0: no pair
      if (whole) {
        c.size = codes[trail].size;
        std::memcpy(c.bytes, codes[trail].bytes, sizeof codes[trail].bytes);
        cp = codes[trail].codePoint;
      } else {
        uint8_t code[2] = {static_cast<uint8_t>(lead), static_cast<uint8_t>(trail)};
        c.size = ConvertOne(cd, code, 2, c.bytes, &cp);
      }
      int width = c.size == 0 ? 0 : widths.Of(cp, 2);
      if (width == 1) {
        c.bytes[c.size++] = ' ';
      } else if (width != 2) {
        c = kGeta;  // no character, no columns, or none known: 〓 keeps the two
      }
    }
  }
  iconv_close(cd);
  return true;
}

void Utf8Sink::SetPieceSize(size_t bytes) {
  // A pipe that holds the largest Put needs no pieces. A larger piece than two stream blocks
  // would leave too little room to convert the next one beside what waits; smaller pipes
  // come in powers of two, and those all hold the pieces.
  if (bytes == 0 || bytes >= kOutSize - kOutSlack) {
    piece_ = 0;
  } else {
    piece_ = std::min(bytes, 2 * TextStream::kBufferSize);
  }
}

void Utf8Sink::Drain(bool all) {
  for (; piece_ != 0 && used_ - sent_ >= piece_; sent_ += piece_) next_.Put(out_ + sent_, piece_);
  if (all || piece_ == 0) {
    if (used_ > sent_) next_.Put(out_ + sent_, used_ - sent_);
    sent_ = used_;
  }
  if (sent_ == used_) sent_ = used_ = 0;
}

void Utf8Sink::MakeRoom() {
  Drain(false);
  if (sent_ == 0) return;
  // Less than a piece waits; it moves to the front.
  std::memmove(out_, out_ + sent_, used_ - sent_);
  used_ -= sent_;
  sent_ = 0;
}

void Utf8Sink::Put(const uint8_t* data, size_t size) {
  const uint8_t* p = data;
  const uint8_t* const end = data + size;
  if (kOutSize - used_ < kOutSlack + 3) MakeRoom();
  if (leadWaiting_ && p < end) {
    leadWaiting_ = false;
    const Utf8Char& c = pairs_[LeadIndex(lead_) * 256 + *p];
    if (c.size != 0) {
      used_ = static_cast<size_t>(Emit(out_ + used_, c) - out_);
      ++p;
    } else {
      // The lead byte had no partner; this byte stands for itself.
      used_ = static_cast<size_t>(Emit(out_ + used_, kReplacement) - out_);
    }
  }
  while (p < end) {
    // Room for the worst case of this piece, three bytes out for every byte in; a Put of a
    // whole stream block fits at once, so a terminal gets it in one write.
    if (kOutSize - used_ < kOutSlack + 3) MakeRoom();
    size_t take = (kOutSize - used_ - kOutSlack) / 3;
    if (take >= static_cast<size_t>(end - p)) {
      // The last byte is left to itself, so that a pair's trail byte is always there to be
      // read; a lead byte there waits for the next Put.
      p = Convert(p, end - 1);
      if (p == end - 1) ConvertLast(*p++);
    } else {
      p = Convert(p, p + take);
    }
  }
  Drain(false);
}

void Utf8Sink::ConvertLast(uint8_t b) {
  if (b < 0x80) {
    out_[used_++] = b;
  } else if (rows_[b - 0x80] != kNoRow) {
    leadWaiting_ = true;
    lead_ = b;
  } else {
    used_ = static_cast<size_t>(Emit(out_ + used_, singles_[b - 0x80]) - out_);
  }
}

const uint8_t* Utf8Sink::Convert(const uint8_t* p, const uint8_t* stop) {
  uint8_t* o = out_ + used_;
  while (p < stop) {
    // ASCII and control bytes go out as they are, a block at a time while no byte of the
    // block is 0x80 or above; the slack after the room holds the bytes copied past them.
    const uint8_t* const blocksEnd = p + (static_cast<size_t>(stop - p) & ~(kBlock - 1));
    unsigned high = 0;
    while (p != blocksEnd && (high = CopyBlock(p, o)) == 0) {
      p += kBlock;
      o += kBlock;
    }
    if (high != 0) {
      size_t ascii = static_cast<size_t>(__builtin_ctz(high));
      p += ascii;
      o += ascii;
    } else if (p == stop) {
      break;
    } else if (*p < 0x80) {
      *o++ = *p++;  // fewer bytes than a block are left
      continue;
    }
    // Codes one after another, until the next ASCII byte; the byte after a lead byte before
    // stop is always there.
    do {
      uint8_t b = *p++;
      unsigned row = rows_[b - 0x80];
      if (row == kNoRow) {
        o = Emit(o, singles_[b - 0x80]);
      } else if (const Utf8Char& c = pairs_[row + *p]; c.size != 0) {
        o = Emit(o, c);
        ++p;
      } else {
        o = Emit(o, kReplacement);  // no trail byte: the byte after the lead stands for itself
      }
    } while (p < stop && *p >= 0x80);
  }
  used_ = static_cast<size_t>(o - out_);
  return p;
}

void Utf8Sink::Flush() {
  if (leadWaiting_) {
    leadWaiting_ = false;
    if (kOutSize - used_ < sizeof kReplacement.bytes) MakeRoom();
    used_ = static_cast<size_t>(Emit(out_ + used_, kReplacement) - out_);
  }
  Drain(true);
  next_.Flush();
}

}  // namespace zonpel
