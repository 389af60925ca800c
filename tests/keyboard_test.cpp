// Which bytes from a terminal make one whole key: the key wait reads until they do.
#include "host/keyboard.h"

#include <gtest/gtest.h>

#include <string>

namespace zonpel {
namespace {

// Runs a table of byte strings through IsWholeKey, so that a prefix reads as unfinished and its
// completed sequence as whole.
TEST(Keyboard, AKeyIsWholeOnlyWithAllItsBytes) {
  struct Case {
    std::string bytes;
    bool whole;
  };
  // E3 opens a three-byte UTF-8 character, so E3 81 is unfinished and E3 81 82 whole; a stray 80
  // is whole by itself. A NUL in a literal would cut its case short.
  const Case cases[] = {
      {"x", true},          {"\x1B", false},     {"\x1B[", false},       {"\x1B[A", true},
      {"\x1BO", false},     {"\x1BOP", true},    {"\x1B[1", false},      {"\x1B[15", false},
      {"\x1B[15~", true},   {"\x1B[1;5", false}, {"\x1B[1;5C", true},    {"\x1B[[", false},
      {"\x1B[[A", true},    {"\x1Bx", true},     {"\x1B\x1B", false},    {"\x1B\x1B[A", true},
      {"\x1B\x1B[", false}, {"\xE3\x81", false}, {"\xE3\x81\x82", true}, {"\xC3", false},
      {"\xC3\xA4", true},   {"\x80", true},      {"\x1B\xC3", false},    {"\x1B[\x01", true},
      {"\x1B[Ax", true},
  };
  for (const Case& c : cases) {
    // Printed escaped, since raw ESC bytes would act on the terminal.
    EXPECT_EQ(IsWholeKey(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size()), c.whole)
        << ::testing::PrintToString(c.bytes);
  }
}

}  // namespace
}  // namespace zonpel
