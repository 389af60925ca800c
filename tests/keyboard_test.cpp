// Which bytes from a terminal make one whole key: the key wait reads until they do.
#include "host_posix/keyboard.h"

#include <gtest/gtest.h>

#include <string>

namespace zonpel {
namespace {

TEST(Keyboard, AKeyIsWholeOnlyWithAllItsBytes) {
  struct Case {
    std::string bytes;
    bool whole;
  };
  const Case cases[] = {
      {"x", true},
      {"\x1B", false},
      {"\x1B[", false},
      {"\x1B[A", true},
      {"\x1BO", false},
      {"\x1BOP", true},
      {"\x1B[1", false},
      {"\x1B[15", false},
      {"\x1B[15~", true},
      {"\x1B[1;5", false},
      {"\x1B[1;5C", true},
      {"\x1B[[", false},
      {"\x1B[[A", true},
      {"\x1Bx", true},
      {"\x1B\x1B", false},
      {"\x1B\x1B[A", true},
      {"\x1B\x1B[", false},
      {"\xE3\x81", false},
      {"\xE3\x81\x82", true},
      {"\xC3", false},
      {"\xC3\xA4", true},
      {"\x80", true},
      {"\x1B\xC3", false},
      {"\x1B[\x01", true},
      {"\x1B[Ax", true},
      // Each bound of UTF-8's lead bytes: 0xC2 to 0xDF lead 2 bytes, 0xE0 to 0xEF 3, 0xF0 to
      // 0xF4 4; 0xC1 and 0xF5 lead nothing, a key of one byte.
      {"\xC1", true},
      {"\xC2", false},
      {"\xDF", false},
      {"\xDF\xBF", true},
      {"\xE0\xA0", false},
      {"\xE0\xA0\x80", true},
      {"\xEF\xBF", false},
      {"\xF0\x9F\x98", false},
      {"\xF0\x9F\x98\x80", true},
      {"\xF4\x8F\xBF", false},
      {"\xF4\x8F\xBF\xBF", true},
      {"\xF5", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsWholeKey(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size()), c.whole)
        << ::testing::PrintToString(c.bytes);
  }
}

}  // namespace
}  // namespace zonpel
