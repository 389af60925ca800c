// Shift_JIS to UTF-8 through tables built once from the column policy.
#include "host_posix/utf8_sink.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "text/shift_jis.h"
#include "text/shift_jis_codes.h"
#include "text/utf8.h"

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

}  // namespace

std::unique_ptr<Utf8Sink> Utf8Sink::Make(ByteSink& next, AmbiguousWidth ambiguous) {
  std::unique_ptr<Utf8Sink> sink(new Utf8Sink(next));
  sink->BuildTables(ambiguous);
  return sink;
}

void Utf8Sink::BuildTables(AmbiguousWidth ambiguous) {
  // The codes that every host shows, each encoded once; the scan below is this sink's own,
  // a block of ASCII at a time, for speed.
  const auto codes = std::make_unique<ShownCodes>(ambiguous);
  for (unsigned b = 0x80; b <= 0xFF; ++b) {
    auto byte = static_cast<uint8_t>(b);
    // A lead byte alone has no character; one with no trail byte after it is U+FFFD.
    rows_[b - 0x80] =
        IsShiftJisLead(byte) ? static_cast<uint16_t>(ShiftJisLeadIndex(byte) * 256) : kNoRow;
    Utf8Char& c = singles_[b - 0x80];
    c.size = static_cast<uint8_t>(EncodeUtf8(codes->Single(byte).CodePoint, c.bytes));
  }
  for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
    if (!IsShiftJisLead(static_cast<uint8_t>(lead))) continue;
    for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
      if (!IsShiftJisTrail(static_cast<uint8_t>(trail))) continue;  // stays size 0: no pair
      Utf8Char& c = pairs_[ShiftJisLeadIndex(static_cast<uint8_t>(lead)) * 256 + trail];
      const ShownCode& shown = codes->Pair(static_cast<uint8_t>(lead), static_cast<uint8_t>(trail));
      c.size = static_cast<uint8_t>(EncodeUtf8(shown.CodePoint, c.bytes));
      if (shown.Blank) c.bytes[c.size++] = ' ';
    }
  }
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
    const Utf8Char& c = pairs_[rows_[lead_ - 0x80] + *p];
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
