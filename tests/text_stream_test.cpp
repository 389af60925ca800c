// The text stream: LF becomes CR LF, bytes pass exactly, block buffering.
#include "core/text_stream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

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

// Each Put that reaches the sink, as it came.
struct PutsSink : MemorySink {
  std::vector<std::string> puts;
  void Put(const uint8_t* data, size_t size) override {
    puts.emplace_back(reinterpret_cast<const char*>(data), size);
    MemorySink::Put(data, size);
  }
};

TEST(TextStream, HeldTerminalStreamHandsOnEverythingInOnePieceAtTheLastRelease) {
  PutsSink sink;
  TextStream stream(sink);
  stream.SetImmediate(true);
  stream.Hold();
  stream.Hold();  // the dump holds standard output twice when it is also the dump's output
  stream.Write("a\n");
  char* at = stream.Reserve(4);
  std::memcpy(at, "b\r\nc", 4);
  stream.Commit(3);  // only what is committed counts
  stream.Print("%d", 7);
  stream.Release();
  EXPECT_TRUE(sink.puts.empty());
  stream.Release();
  EXPECT_EQ(sink.puts, std::vector<std::string>{"a\r\nb\r\n7"});
  stream.Release();  // one too many changes nothing
  stream.Write("x");
  EXPECT_EQ(sink.puts.back(), "x");
}

TEST(TextStream, ReservedTextGoesOutAsItIsAndAFullBufferDrainsFirst) {
  PutsSink sink;
  TextStream stream(sink);
  std::string head(TextStream::kBufferSize - 10, 'h');
  stream.Write(head.data(), head.size());
  // Room for 79 bytes is not there: what is buffered goes first, and the new text starts a
  // block of its own; its "\n" is not made CR LF again.
  char* at = stream.Reserve(79);
  EXPECT_EQ(sink.puts, std::vector<std::string>{head});
  std::memcpy(at, "line\r\n\n", 7);
  stream.Commit(7);
  char* next = stream.Reserve(79);
  EXPECT_EQ(next, at + 7);
  stream.Flush();
  EXPECT_EQ(sink.puts.back(), "line\r\n\n");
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
