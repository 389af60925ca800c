// A fuzz target for the UTF-8 console converter: the input's first byte picks how the rest
// is cut into pieces, and the size of the pieces the text goes on in. Whatever the pieces,
// the text out is the text of one whole piece, well-formed UTF-8 with no C1 control and no
// private-use character. Built like image_fuzz (README.md), from tests/fuzz/utf8_fuzz.cpp
// and src/host_posix/utf8_sink.cpp.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "host_posix/utf8_sink.h"

namespace {

struct StringSink : zonpel::ByteSink {
  std::string bytes;
  void Put(const uint8_t* data, size_t size) override {
    bytes.append(reinterpret_cast<const char*>(data), size);
  }
};

// The code point of the well-formed UTF-8 character at s[i], its length in n; aborts on
// anything else.
uint32_t Decode(const std::string& s, size_t i, size_t& n) {
  auto at = [&](size_t k) -> uint32_t { return k < s.size() ? static_cast<uint8_t>(s[k]) : 0; };
  auto cont = [&](size_t k) { return (at(k) & 0xC0) == 0x80; };
  uint32_t b = at(i);
  uint32_t cp = 0;
  if (b < 0x80) {
    n = 1;
    cp = b;
  } else if (b >= 0xC2 && b <= 0xDF && cont(i + 1)) {
    n = 2;
    cp = ((b & 0x1F) << 6) | (at(i + 1) & 0x3F);
  } else if (b >= 0xE0 && b <= 0xEF && cont(i + 1) && cont(i + 2)) {
    n = 3;
    cp = ((b & 0x0F) << 12) | ((at(i + 1) & 0x3F) << 6) | (at(i + 2) & 0x3F);
    if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)) abort();
  } else {
    abort();  // nothing beyond the BMP comes out of Shift_JIS
  }
  return cp;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static StringSink wholeOut;
  static StringSink piecesOut;
  static std::unique_ptr<zonpel::Utf8Sink> whole = zonpel::Utf8Sink::Make(wholeOut);
  static std::unique_ptr<zonpel::Utf8Sink> pieces = zonpel::Utf8Sink::Make(piecesOut);
  if (!whole || !pieces) abort();
  unsigned cut = data[0];
  ++data;
  --size;
  wholeOut.bytes.clear();
  piecesOut.bytes.clear();
  // Half the time the converted text goes on in small pieces too, as into a pipe.
  pieces->SetPieceSize(cut & 0x80 ? 1 + (cut & 0x3F) : 0);
  whole->Put(data, size);
  whole->Flush();
  for (size_t at = 0, k = 0; at < size; ++k) {
    size_t piece = ((cut >> (k % 8)) & 3) + (k % 3 == 0 ? 0 : 1);
    if (piece > size - at) piece = size - at;
    pieces->Put(data + at, piece);
    at += piece;
  }
  pieces->Flush();
  if (piecesOut.bytes != wholeOut.bytes) abort();
  for (size_t i = 0, n = 0; i < wholeOut.bytes.size(); i += n) {
    uint32_t cp = Decode(wholeOut.bytes, i, n);
    if (cp >= 0x80 && cp <= 0x9F) abort();
    if (cp >= 0xE000 && cp <= 0xF8FF) abort();
  }
  return 0;
}
