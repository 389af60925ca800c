// The text stream: LF becomes CR LF, bytes pass exactly, block buffering.
#include "core/text_stream.h"

#include <gtest/gtest.h>

#include <string>

#include "fake_dos.h"

namespace zonpel {
namespace {

using testing::MemorySink;

TEST(TextStream, LineFeedsBecomeCrLfAndOtherBytesPassExactly) {
  MemorySink sink;
  TextStream stream(sink);
  stream.Write("a\nb\r\x82\xA0\n\n");
  stream.Print(" %05X0|%s\n", 0x20u, "\x81\x7C");
  stream.Flush();
  EXPECT_EQ(sink.bytes, std::string("a\r\nb\r\x82\xA0\r\n\r\n 000200|\x81\x7C\r\n"));
}

TEST(TextStream, HoldsTextUntilFlushOrFullBlock) {
  MemorySink sink;
  TextStream stream(sink);
  stream.Write("abc");
  EXPECT_EQ(sink.bytes, "");
  std::string big(TextStream::kBufferSize + 10, 'x');
  stream.Write(big.data(), big.size());
  EXPECT_EQ(sink.bytes.size(), TextStream::kBufferSize);
  stream.Flush();
  EXPECT_EQ(sink.bytes, "abc" + big);
}

TEST(TextStream, ImmediateStreamHandsEveryWriteOnAtOnce) {
  struct CountingSink : MemorySink {
    int flushes = 0;
    void Flush() override { ++flushes; }
  } sink;
  TextStream stream(sink);
  stream.SetImmediate(true);
  stream.Print("sector%6u\r", 7u);
  EXPECT_EQ(sink.bytes, "sector     7\r");
  stream.Write("x\n");
  EXPECT_EQ(sink.bytes, "sector     7\rx\r\n");
  // The sink is not flushed: a converter may hold back half a character until more comes.
  EXPECT_EQ(sink.flushes, 0);
}

TEST(TextStream, LongFormattedTextIsNotCut) {
  MemorySink sink;
  TextStream stream(sink);
  std::string long_text(5000, 'y');
  stream.Print("<%s>", long_text.c_str());
  stream.Flush();
  EXPECT_EQ(sink.bytes, "<" + long_text + ">");
}

}  // namespace
}  // namespace zonpel
