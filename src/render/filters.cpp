// The character column filters. Each one rewrites a line's raw bytes in place so that the
// column can be printed as it stands: bytes that are not shown become a period, and under
// JIS each pair of JIS X 0208 bytes becomes the Shift_JIS code of the same character.
// Nothing is carried from one line to the next, and the byte count never changes.
//
// Lines of 16 and 64 bytes, the two that a dump prints, are filtered whole: the kinds of
// their bytes become bit masks, one bit per position, and the pairing of Shift_JIS lead
// bytes and of JIS bytes is worked out on those masks for all positions at once. Other
// lengths (the cut last line of an odd-sized sector) go byte by byte through the same rules.
#include "render/filters.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__SSE2__) && defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define ZONPEL_AVX2_JIS 1
#endif

namespace zonpel {

namespace {

constexpr uint8_t kPeriod = 0x2E;
// No pair position: no pair is open. Positions run 0 to 64, so a value above every position
// serves as "none".
constexpr uint16_t kNone = 0xFFFF;

// The Shift_JIS filter byte by byte runs on two states: whether the byte before stands as a
// lead byte waiting for its trail byte here. For each state and byte value one table entry
// gives the byte to keep here, whether the waiting lead byte is given up (it becomes a
// period), and the next state.
constexpr uint16_t kKeepMask = 0x00FF;
constexpr uint16_t kDropLead = 0x0100;
constexpr uint16_t kLeadOpen = 0x0200;

constexpr uint16_t ShiftJisStep(bool leadWaiting, uint8_t b) {
  if (b < 0x20 || b == 0x7F) b = kPeriod;
  bool canTrail = b > 0x3F && b < 0xFD;
  if (leadWaiting) {
    // The pair stands whenever this byte can be a trail byte, whatever else it could be.
    if (canTrail) return b;
    return kDropLead | (b >= 0x80 ? kPeriod : b);
  }
  if (b >= 0x81 && b <= 0x9F) return kLeadOpen | b;
  return b >= 0x80 ? kPeriod : b;
}

struct ShiftJisTable {
  uint16_t steps[2][256];
};

constexpr ShiftJisTable MakeShiftJisTable() {
  ShiftJisTable t{};
  for (int state = 0; state < 2; ++state)
    for (int b = 0; b < 256; ++b)
      t.steps[state][b] = ShiftJisStep(state == 1, static_cast<uint8_t>(b));
  return t;
}

constexpr ShiftJisTable kShiftJis = MakeShiftJisTable();

void AsciiByStep(LineText& text, uint16_t n) {
  for (uint16_t i = 0; i < n; ++i) {
    uint8_t b = text[i];
    // One unsigned comparison for 0x20 to 0x7E, so that the loop needs no branch.
    text[i] = static_cast<uint8_t>(b - 0x20) < 0x5F ? b : kPeriod;
  }
  text[n] = 0;
}

void ShiftJisByStep(LineText& text, uint16_t n) {
  unsigned leadWaiting = 0;
  for (uint16_t i = 0; i < n; ++i) {
    uint8_t b = text[i];
    uint16_t step = kShiftJis.steps[leadWaiting][b];
    text[i] = static_cast<uint8_t>(step & kKeepMask);
    // Only a waiting lead byte can be dropped, so i is at least 1 here.
    if (step & kDropLead) text[i - 1] = kPeriod;
    // The same as the entry's kLeadOpen, worked out without waiting for the table: a byte
    // from 0x81 to 0x9F opens a pair unless it is the trail byte of one.
    leadWaiting = (static_cast<uint8_t>(b - 0x81) < 0x1F) & (leadWaiting ^ 1);
  }
  // A lead byte in the last position: its trail byte would be on the next line.
  if (leadWaiting) text[n - 1] = kPeriod;
  text[n] = 0;
}

void JisByStep(LineText& text, uint16_t n) {
  // Where the second byte of the pair opened by the last unpaired byte stands.
  uint16_t pair = kNone;
  for (uint16_t i = 0; i < n; ++i) {
    uint8_t b = text[i];
    if (b <= 0x20 || b >= 0x7F) {
      text[i] = kPeriod;
    } else if (pair == i) {
      uint16_t sjis = JisToShiftJis(static_cast<uint16_t>(text[i - 1] << 8 | b));
      text[i - 1] = static_cast<uint8_t>(sjis >> 8);
      text[i] = static_cast<uint8_t>(sjis & 0xFF);
      // pair stays at i, so the next byte opens a new pair.
    } else {
      pair = i + 1;
    }
  }
  text[n] = 0;
}

// The pairing rule of both multi-byte filters on masks: within every run of set bits of
// run, the positions at an even distance from the run's first bit (the first, third, ...)
// open a pair whose second byte is the next position. Adding a run's lowest bit to it
// clears the whole run; that picks out the runs that start at an odd position, whose
// openers are the odd positions, while the others open at the even positions.
//
// The masks may hold several lines, each in a lane of its own: a lane's first bit starts a
// run whatever the bit before it, the sum carries nothing into the next lane, and no pair
// reaches past a lane's last bit. Lanes are given by their first and their last bits.
constexpr uint64_t kEvenBits = 0x5555555555555555;

struct Lanes {
  uint64_t firsts;
  uint64_t lasts;
};
constexpr Lanes kOneLine = {1, 0};  // a line of 16 or 64 bytes: its end is the mask's end
constexpr Lanes kFourLines = {0x0001000100010001, 0x8000800080008000};

// a + b within each lane, without the carries from one lane into the next.
constexpr uint64_t LaneSum(uint64_t a, uint64_t b, uint64_t lasts) {
  return ((a & ~lasts) + (b & ~lasts)) ^ ((a ^ b) & lasts);
}

constexpr uint64_t PairOpeners(uint64_t run, Lanes lanes = kOneLine) {
  uint64_t starts = run & (~(run << 1) | lanes.firsts);
  uint64_t oddRuns = run & ~LaneSum(run, starts & ~kEvenBits, lanes.lasts);
  return ((run & ~oddRuns) & kEvenBits) | (oddRuns & ~kEvenBits);
}

// The openers whose next position, on the same line, is in seconds.
constexpr uint64_t Pairs(uint64_t run, uint64_t seconds, Lanes lanes) {
  return PairOpeners(run, lanes) & (seconds >> 1) & ~lanes.lasts;
}

static_assert(PairOpeners(0b111) == 0b101);          // 81 81 81: the third opens again
static_assert(PairOpeners(0b0110) == 0b0010);        // a run from position 1
static_assert(PairOpeners(0b1101110) == 0b0101010);  // two runs, each from its start
static_assert(PairOpeners(~uint64_t{0}) == kEvenBits);
// A run across two lines of four is two runs; one that starts at an odd position and ends
// at a line's end carries nothing into the next line.
static_assert(PairOpeners(0x0001'8000, kFourLines) == 0x0001'8000);
static_assert(PairOpeners(0x0003'E000, kFourLines) == 0x0001'A000);
static_assert(PairOpeners(0xFFFF'FFFF'FFFF'FFFF, kFourLines) == kEvenBits);
static_assert(Pairs(0x8000, 0x1'0000, kFourLines) == 0);  // no pair across the line's end

// What the Shift_JIS filter keeps, from the masks of a line: shown are printable ASCII
// bytes (0x20 to 0x7E) outside a pair, and both bytes of every pair whose lead byte (0x81 to
// 0x9F, opening) is followed on the line by a byte that can be its trail (0x40 to 0xFC but
// 0x7F). A lead byte without a trail, also the line's last, is dropped; the byte after it is
// then judged as ASCII, which is all that a byte that cannot be a trail can be shown as.
constexpr uint64_t ShiftJisKeeps(uint64_t ascii, uint64_t leads, uint64_t trails, Lanes lanes) {
  uint64_t pairs = Pairs(leads, trails, lanes);
  return ascii | pairs | (pairs << 1);
}

#if defined(__SSE2__)

// Bytes from low to high, as 0xFF lanes: shifted so that the range starts at the lowest
// signed value, it becomes one signed comparison.
inline __m128i InRange(__m128i v, uint8_t low, uint8_t high) {
  __m128i shifted = _mm_add_epi8(v, _mm_set1_epi8(static_cast<char>(0x80 - low)));
  return _mm_cmplt_epi8(shifted, _mm_set1_epi8(static_cast<char>(0x80 + (high - low) + 1)));
}

inline uint64_t Bits(__m128i lanes, int chunk) {
  return uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(lanes))} << (16 * chunk);
}

// Sixteen bits of a mask as sixteen 0xFF or 0x00 lanes.
inline __m128i MaskLanes(uint64_t mask, int chunk) {
  const __m128i kBitOfLane =
      _mm_set_epi8(-128, 64, 32, 16, 8, 4, 2, 1, -128, 64, 32, 16, 8, 4, 2, 1);
  // The two bytes of the piece's mask, each spread over eight lanes by unpacking it with
  // itself three times.
  __m128i spread = _mm_cvtsi32_si128(static_cast<int>((mask >> (16 * chunk)) & 0xFFFF));
  spread = _mm_unpacklo_epi8(spread, spread);
  spread = _mm_unpacklo_epi16(spread, spread);
  spread = _mm_unpacklo_epi32(spread, spread);
  return _mm_cmpeq_epi8(_mm_and_si128(spread, kBitOfLane), kBitOfLane);
}

inline __m128i Select(__m128i lanes, __m128i yes, __m128i no) {
  return _mm_or_si128(_mm_and_si128(lanes, yes), _mm_andnot_si128(lanes, no));
}

inline __m128i Load(const uint8_t* from, int chunk) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16 * chunk));
}

inline void Store(LineText& text, int chunk, __m128i v) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(text.data() + 16 * chunk), v);
}

// Each of these filters reads the line's bytes at from and writes them filtered to text; from
// may be text itself.
template <int kChunks>
void AsciiWhole(const uint8_t* from, LineText& text) {
  const __m128i period = _mm_set1_epi8(kPeriod);
#pragma GCC unroll 4
  for (int c = 0; c < kChunks; ++c) {
    __m128i v = Load(from, c);
    Store(text, c, Select(InRange(v, 0x20, 0x7E), v, period));
  }
  text[16 * kChunks] = 0;
}

template <int kChunks, const Lanes& kLanes = kOneLine>
void ShiftJisWhole(const uint8_t* from, LineText& text) {
  uint64_t ascii = 0, leads = 0, trails = 0;
#pragma GCC unroll 4
  for (int c = 0; c < kChunks; ++c) {
    __m128i v = Load(from, c);
    ascii |= Bits(InRange(v, 0x20, 0x7E), c);
    leads |= Bits(InRange(v, 0x81, 0x9F), c);
    __m128i notDelete = _mm_xor_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(0x7F)), _mm_set1_epi8(-1));
    trails |= Bits(_mm_and_si128(InRange(v, 0x40, 0xFC), notDelete), c);
  }
  uint64_t keeps = ShiftJisKeeps(ascii, leads, trails, kLanes);
  const __m128i period = _mm_set1_epi8(kPeriod);
#pragma GCC unroll 4
  for (int c = 0; c < kChunks; ++c)
    Store(text, c, Select(MaskLanes(keeps, c), Load(from, c), period));
  text[16 * kChunks] = 0;
}

// JisToShiftJis on lanes. The lead byte of a pair from its first byte j1: (j1 + 1) / 2 plus
// 0x70 up to 0x5E, plus 0xB0 above.
inline __m128i JisLeads(__m128i j1) {
  __m128i half = _mm_avg_epu8(j1, _mm_setzero_si128());
  __m128i low = _mm_cmplt_epi8(j1, _mm_set1_epi8(0x5F));
  return _mm_add_epi8(half, _mm_sub_epi8(_mm_set1_epi8(static_cast<char>(0xB0)),
                                         _mm_and_si128(low, _mm_set1_epi8(0x40))));
}

// What JisToShiftJis adds to j2 for the trail byte, from j1 and j2: 0x7E when j1 is even;
// when it is odd 0x1F, or 0x20 from j2 = 0x60 on. Worked out as 0x7E less, for odd j1,
// 0x5F or 0x5E, so that one AND does the choice that a select would do.
inline __m128i JisTrailSteps(__m128i j1, __m128i j2) {
  const __m128i one = _mm_set1_epi8(1);
  __m128i odd = _mm_cmpeq_epi8(_mm_and_si128(j1, one), one);
  __m128i fromSixty = _mm_cmpgt_epi8(j2, _mm_set1_epi8(0x5F));
  __m128i oddLess = _mm_add_epi8(fromSixty, _mm_set1_epi8(0x5F));
  return _mm_sub_epi8(_mm_set1_epi8(0x7E), _mm_and_si128(odd, oddLess));
}

template <int kChunks, const Lanes& kLanes = kOneLine>
void JisWhole(const uint8_t* from, LineText& text) {
  __m128i v[kChunks], jis[kChunks];
  uint64_t jisBytes = 0;
#pragma GCC unroll 4
  for (int c = 0; c < kChunks; ++c) {
    v[c] = Load(from, c);
    jis[c] = InRange(v[c], 0x21, 0x7E);
    jisBytes |= Bits(jis[c], c);
  }
  uint64_t firsts = Pairs(jisBytes, jisBytes, kLanes);
  const __m128i period = _mm_set1_epi8(kPeriod);
  // The byte before each lane, and whether it opened a pair: the lanes of second bytes are
  // those of first bytes one further on. Position 0 of a line is never a second byte, so
  // when every piece starts a line of its own nothing is carried from the piece before.
  constexpr bool kCarry = kLanes.firsts == kOneLine.firsts && kChunks > 1;
  __m128i carried = _mm_setzero_si128();
  __m128i carriedFirst = _mm_setzero_si128();
#pragma GCC unroll 4
  for (int c = 0; c < kChunks; ++c) {
    __m128i before = _mm_slli_si128(v[c], 1);
    __m128i first = MaskLanes(firsts, c);
    __m128i second = _mm_slli_si128(first, 1);
    if constexpr (kCarry) {
      before = _mm_or_si128(before, carried);
      second = _mm_or_si128(second, carriedFirst);
      carried = _mm_srli_si128(v[c], 15);
      carriedFirst = _mm_srli_si128(first, 15);
    }
    __m128i out = Select(jis[c], v[c], period);
    // A second byte is a JIS byte, kept as it is so far: the step makes it the trail byte.
    out = _mm_add_epi8(out, _mm_and_si128(second, JisTrailSteps(before, v[c])));
    out = Select(first, JisLeads(v[c]), out);
    Store(text, c, out);
  }
  text[16 * kChunks] = 0;
}

#if ZONPEL_AVX2_JIS
// Four hex lines under JIS in two registers of 32 bytes, where the processor has them: the
// JIS filter works the most on each byte, converting every pair. Each half of a register
// holds one line, and its shifts by a byte stay within the half: a line's first byte has no
// byte before it that counts, and its last opens no pair.
namespace wide {

[[gnu::target("avx2")]] inline __m256i InRange(__m256i v, uint8_t low, uint8_t high) {
  __m256i shifted = _mm256_add_epi8(v, _mm256_set1_epi8(static_cast<char>(0x80 - low)));
  return _mm256_cmpgt_epi8(_mm256_set1_epi8(static_cast<char>(0x80 + (high - low) + 1)), shifted);
}

// 32 bits of a mask as 32 0xFF or 0x00 lanes: each byte of the mask goes to eight lanes.
[[gnu::target("avx2")]] inline __m256i MaskLanes(uint64_t mask, int chunk) {
  const __m256i kByteOfLane =
      _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1,   // the low half's
                       2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3);  // the high half's
  const __m256i kBitOfLane = _mm256_set1_epi64x(static_cast<int64_t>(0x8040201008040201));
  __m256i spread = _mm256_set1_epi32(static_cast<int>(static_cast<uint32_t>(mask >> (32 * chunk))));
  spread = _mm256_shuffle_epi8(spread, kByteOfLane);
  return _mm256_cmpeq_epi8(_mm256_and_si256(spread, kBitOfLane), kBitOfLane);
}

// As JisLeads and JisTrailSteps above.
[[gnu::target("avx2")]] inline __m256i JisLeads(__m256i j1) {
  __m256i half = _mm256_avg_epu8(j1, _mm256_setzero_si256());
  __m256i low = _mm256_cmpgt_epi8(_mm256_set1_epi8(0x5F), j1);
  return _mm256_add_epi8(half, _mm256_sub_epi8(_mm256_set1_epi8(static_cast<char>(0xB0)),
                                               _mm256_and_si256(low, _mm256_set1_epi8(0x40))));
}

[[gnu::target("avx2")]] inline __m256i JisTrailSteps(__m256i j1, __m256i j2) {
  const __m256i one = _mm256_set1_epi8(1);
  __m256i odd = _mm256_cmpeq_epi8(_mm256_and_si256(j1, one), one);
  __m256i fromSixty = _mm256_cmpgt_epi8(j2, _mm256_set1_epi8(0x5F));
  __m256i oddLess = _mm256_add_epi8(fromSixty, _mm256_set1_epi8(0x5F));
  return _mm256_sub_epi8(_mm256_set1_epi8(0x7E), _mm256_and_si256(odd, oddLess));
}

// Reads the lines at from, which may be text: what a caller has just written there in
// pieces of 16 bytes cannot be forwarded to a load of 32, which then waits for the stores.
[[gnu::target("avx2")]] void JisFourLines(const uint8_t* from, LineText& text) {
  __m256i v[2], jis[2];
  uint64_t jisBytes = 0;
#pragma GCC unroll 2
  for (int c = 0; c < 2; ++c) {
    v[c] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + 32 * c));
    jis[c] = InRange(v[c], 0x21, 0x7E);
    jisBytes |= uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(jis[c]))} << (32 * c);
  }
  uint64_t firsts = Pairs(jisBytes, jisBytes, kFourLines);
  const __m256i period = _mm256_set1_epi8(kPeriod);
#pragma GCC unroll 2
  for (int c = 0; c < 2; ++c) {
    __m256i before = _mm256_slli_si256(v[c], 1);
    __m256i first = MaskLanes(firsts, c);
    __m256i second = _mm256_slli_si256(first, 1);
    __m256i out = _mm256_blendv_epi8(period, v[c], jis[c]);
    out = _mm256_add_epi8(out, _mm256_and_si256(second, JisTrailSteps(before, v[c])));
    out = _mm256_blendv_epi8(out, JisLeads(v[c]), first);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(text.data() + 32 * c), out);
  }
  text[64] = 0;
}

const bool kHave = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}();

}  // namespace wide
#endif

#endif  // __SSE2__

}  // namespace

void FilterAscii(LineText& text, uint16_t n) {
#if defined(__SSE2__)
  if (n == 16) return AsciiWhole<1>(text.data(), text);
  if (n == 64) return AsciiWhole<4>(text.data(), text);
#endif
  AsciiByStep(text, n);
}

void FilterShiftJis(LineText& text, uint16_t n) {
#if defined(__SSE2__)
  if (n == 16) return ShiftJisWhole<1>(text.data(), text);
  if (n == 64) return ShiftJisWhole<4>(text.data(), text);
#endif
  ShiftJisByStep(text, n);
}

void FilterJis(LineText& text, uint16_t n) {
#if defined(__SSE2__)
  if (n == 16) return JisWhole<1>(text.data(), text);
  if (n == 64) return JisWhole<4>(text.data(), text);
#endif
  JisByStep(text, n);
}

void FilterFourHexLines(CharCode code, const uint8_t* bytes, LineText& text) {
#if ZONPEL_AVX2_JIS
  if (code == CharCode::Jis && wide::kHave) return wide::JisFourLines(bytes, text);
#endif
  FilterFourHexLinesWithoutAvx2(code, bytes, text);
}

void FilterFourHexLinesWithoutAvx2(CharCode code, const uint8_t* bytes, LineText& text) {
#if defined(__SSE2__)
  switch (code) {
    case CharCode::Ascii:
      return AsciiWhole<4>(bytes, text);
    case CharCode::ShiftJis:
      return ShiftJisWhole<4, kFourLines>(bytes, text);
    case CharCode::Jis:
      return JisWhole<4, kFourLines>(bytes, text);
  }
#endif
  for (size_t line = 0; line < 4; ++line) {
    LineText one;
    std::memcpy(one.data(), bytes + 16 * line, 16);
    switch (code) {
      case CharCode::Ascii:
        AsciiByStep(one, 16);
        break;
      case CharCode::ShiftJis:
        ShiftJisByStep(one, 16);
        break;
      case CharCode::Jis:
        JisByStep(one, 16);
        break;
    }
    std::memcpy(text.data() + 16 * line, one.data(), 16);
  }
  text[64] = 0;
}

uint16_t JisToShiftJis(uint16_t code) {
  if (code == 0x2121) return 0x8140;
  unsigned j1 = code >> 8;
  unsigned j2 = code & 0xFF;
  unsigned t = j2 + 0x1F;
  unsigned r;
  if (j1 & 1) {
    r = j1 >> 1;
  } else {
    r = (j1 >> 1) - 1;
    t += 0x5E;
  }
  if (t >= 0x7F) ++t;
  unsigned lead = r < 0x2F ? r + 0x71 : r + 0xB1;
  return static_cast<uint16_t>(lead * 256 + t);
}

}  // namespace zonpel
