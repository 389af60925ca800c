// Shift_JIS (with the NEC and IBM extensions) to UTF-8 on the way to a terminal.
//
// Every code is converted once, when the sink is made, into a table of its UTF-8 bytes
// (from text/shift_jis_codes.h, the codes that every host shows); after that each byte or
// pair is a lookup. ASCII and control bytes pass unchanged (CR LF must reach the
// terminal). Each code shows as text/columns.h says, so the columns of a dump stay aligned:
// a pair that has no character, or only a private-use one, becomes "〓" (U+3013, two
// columns); a pair whose character is narrow (Greek, box drawing, "±", "①" unless ambiguous
// characters count wide) is followed by a blank; a single byte or a lone lead byte that has
// no character becomes U+FFFD, one column. A lead byte at the end of one Put waits for the
// trail byte of the next.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "core/text_stream.h"
#include "text/columns.h"
#include "text/shift_jis.h"

namespace zonpel {

class Utf8Sink : public ByteSink {
 public:
  // A sink into next; ambiguous: how wide the ambiguous characters count.
  static std::unique_ptr<Utf8Sink> Make(ByteSink& next,
                                        AmbiguousWidth ambiguous = AmbiguousWidth::Narrow);

  void Put(const uint8_t* data, size_t size) override;
  // A lead byte still waiting becomes U+FFFD; then everything goes to the next sink, which is
  // flushed too.
  void Flush() override;
  bool Failed() const override { return next_.Failed(); }

  // Into a pipe: a write larger than the pipe holds sleeps halfway until the reader has taken
  // the first part. With bytes, the pipe's size, the text goes on in pieces of exactly that
  // many bytes, and what is left of a Put waits for the next Put or for Flush. 0 (or a size
  // that holds any Put) writes each Put whole, as a terminal wants it.
  void SetPieceSize(size_t bytes);

  // The sink's block: three bytes out for every byte of a whole stream block (a pair gives at
  // most four), and slack for the 32 bytes that the ASCII copy may write past the last byte
  // it takes. The text goes on in pieces no larger than this, a stream block in one piece.
  static constexpr size_t kOutSlack = 32;
  static constexpr size_t kOutSize = 3 * TextStream::kBufferSize + kOutSlack;

 private:
  struct Utf8Char {
    uint8_t size;      // 1 to 4; 0 in pairs_ where the second byte is no trail byte
    uint8_t bytes[4];  // the character, and a blank after a narrow one that stands for a pair
  };
  static constexpr Utf8Char kReplacement = {3, {0xEF, 0xBF, 0xBD, 0}};  // U+FFFD, a byte

  explicit Utf8Sink(ByteSink& next) : next_(next) {}
  void BuildTables(AmbiguousWidth ambiguous);

  // Converts the codes that start from p up to stop into the buffer, which has room for
  // them; a pair that starts before stop may take the byte at stop, which must be there.
  // Returns where it stopped: stop, or one past it.
  const uint8_t* Convert(const uint8_t* p, const uint8_t* stop);
  // The last byte of a Put, when no code before it took it.
  void ConvertLast(uint8_t b);
  static uint8_t* Emit(uint8_t* out, const Utf8Char& c) {
    std::memcpy(out, c.bytes, sizeof c.bytes);
    return out + c.size;
  }
  // Writes out the text not yet written; in pieces, only whole ones unless all is true.
  void Drain(bool all);
  // Drain(false), and what is left moved to the front of the buffer.
  void MakeRoom();

  ByteSink& next_;
  // By lead byte (its row of 256) and the byte after it: the pair's character, "〓" when it
  // has none.
  Utf8Char pairs_[kShiftJisLeads * 256] = {};
  Utf8Char singles_[128] = {};  // the bytes 0x80 to 0xFF on their own, U+FFFD for none
  // For 0x80 to 0xFF: where a lead byte's row of pairs_ starts, or kNoRow.
  static constexpr uint16_t kNoRow = 0xFFFF;
  uint16_t rows_[128];
  bool leadWaiting_ = false;
  uint8_t lead_ = 0;
  size_t piece_ = 0;  // 0: each Put goes on whole
  size_t sent_ = 0;   // out_ holds the text from sent_ to used_ not yet written
  size_t used_ = 0;
  uint8_t out_[kOutSize];
};

}  // namespace zonpel
