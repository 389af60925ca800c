// The lines --map and --find say of their own, as values worded in one table.
#include "map/map_faults.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace zonpel {
namespace {

TEST(MapFaults, EveryCodeIsWordedWithItsFields) {
  using C = MapFaultCode;
  const struct {
    C code;
    const char* line;
  } cases[] = {
      {C::MoreOnDrive, "C: and 12 more on the drive: zonpel --map C: shows them"},
      {C::NoSuchPath, "C: /DOC/\\x1B.TXT: no such file or directory on the drive"},
      {C::NotShiftJis, "--find: /DOC/\\x1B.TXT has characters that Shift_JIS cannot hold"},
      {C::NotJis, "--find: /DOC/\\x1B.TXT has characters that JIS X 0208 cannot hold"},
      {C::SectorsSkipped, "C: sectors 0010-12345 cannot be read; they are skipped"},
  };
  std::set<std::string> sentences;
  for (const auto& c : cases) {
    // All fields are filled for every code, though each line shows only some: NotShiftJis uses the
    // word but not the drive.
    MapFault f;
    f.Code = c.code;
    // Drives count from 0 at A:, so 2 is worded as C:.
    f.Drive = 2;
    f.Count = 12;
    // Sectors are worded in hex padded to at least four digits: 0x10 gives 0010, while 0x12345
    // keeps its five.
    f.First = 0x10;
    f.Last = 0x12345;
    f.Word = "/DOC/\\x1B.TXT";
    EXPECT_EQ(MapFaultLine(f), c.line) << static_cast<int>(c.code);
    sentences.insert(MapFaultSentence(c.code));
  }
  // A set drops duplicates, so two codes sharing one sentence would leave it smaller than the
  // table.
  EXPECT_EQ(sentences.size(), sizeof cases / sizeof cases[0]);
}

}  // namespace
}  // namespace zonpel
