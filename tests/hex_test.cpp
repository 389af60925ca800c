// Hexadecimal as every part of zonpel writes it: capital digits, at least the width asked,
// the escape of a byte.
#include "core/hex.h"

#include <gtest/gtest.h>

#include <string>

namespace zonpel {
namespace {

TEST(Hex, TextHasAtLeastItsDigitsAndAllThatTheValueNeeds) {
  const struct {
    uint32_t value;
    int digits;
    const char* text;
  } cases[] = {
      {0, 1, "0"},
      {0, 4, "0000"},
      {0x1A, 1, "1A"},
      {0x1A, 4, "001A"},
      {0x12345, 4, "12345"},
      {0xFFFFFFFF, 4, "FFFFFFFF"},
      {0xABCDEF, 3, "ABCDEF"},
      {0x7, 8, "00000007"},
  };
  for (const auto& c : cases) EXPECT_EQ(HexText(c.value, c.digits), c.text) << c.value;
}

TEST(Hex, PutWritesExactlyItsDigitsAndNoMore) {
  char out[8] = {'-', '-', '-', '-', '-', '-', '-', '-'};
  EXPECT_EQ(PutHex(out, 0x12345, 4), out + 4);
  EXPECT_EQ(std::string(out, 8), "2345----");  // the low digits; the canary stays
  EXPECT_EQ(PutEscape(out, 0x1B), out + kEscapeSize);
  EXPECT_EQ(std::string(out, 8), "\\x1B----");
  PutEscape(out, 0xFF);
  EXPECT_EQ(std::string(out, 4), "\\xFF");
}

}  // namespace
}  // namespace zonpel
