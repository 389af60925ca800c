// The lines --list and --copy say of their own, as values worded in one table: each code's
// sentence with its fields, the summary's clauses and the progress line.
#include "files/files_faults.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace zonpel {
namespace {

// The same fault is worded under each code, so a line also shows which fields its sentence leaves
// out: OutputOnePath uses none of them, and FolderRefused takes the host path and the reason but
// not the path on the drive.
TEST(FilesFaults, EveryCodeIsWordedWithItsFields) {
  using C = FilesFaultCode;
  const struct {
    C code;
    const char* line;
  } cases[] = {
      {C::NoSuchPath, "/DOC/A.TXT: no such file or directory on the drive"},
      {C::RenamedUnsafe,
       "/DOC/A.TXT: written as out/a_ (its name holds what the host's names may not)"},
      {C::RenamedTaken,
       "/DOC/A.TXT: written as out/a_ (another entry of the directory has its name)"},
      {C::ZerosUnread,
       "/DOC/A.TXT: bytes 512-1023 (sector 002A) cannot be read; they are written as zeros"},
      {C::ZerosPastChain,
       "/DOC/A.TXT: bytes 512-1023 lie past the end of its chain; they are written as zeros"},
      {C::DeletedDirectory, "/DOC/A.TXT: a deleted directory, which is not recovered"},
      {C::DeletedReused,
       "/DOC/A.TXT: deleted, and its clusters are no longer all free; not recovered"},
      {C::NotWrittenTo, "/DOC/A.TXT: not written to out/a_, it is the drive"},
      {C::HostSkipped, "/DOC/A.TXT: it is the drive"},
      {C::CannotWrite, "/DOC/A.TXT: cannot be written: it is the drive"},
      {C::CannotWriteStops,
       "/DOC/A.TXT: cannot be written: it is the drive; the copy stops, and no part of the file "
       "is left"},
      {C::LinkToDirectory,
       "/DOC/A.TXT: out/a_ is a link to a directory, and nothing is written through it"},
      {C::CannotWriteOutput, "/DOC/A.TXT: cannot be written to standard output: it is the drive"},
      {C::OutputOnePath,
       "--copy: -F- writes one file to standard output, and one PATH is expected"},
      {C::OutputIsDirectory,
       "/DOC/A.TXT: a directory; -F- writes the bytes of one file to standard output"},
      {C::FolderRefused, "--copy: -Fout/a_: it is the drive"},
      {C::FolderNotDirectory, "--copy: -Fout/a_: not a directory"},
  };
  std::set<std::string> sentences;
  for (const auto& c : cases) {
    // The initialiser goes by position: the code, the path on the drive, the path on the host,
    // then the reason. Swapping the two paths would still compile.
    FilesFault f{c.code, "/DOC/A.TXT", "out/a_", "it is the drive"};
    // From and To are both inclusive and printed in decimal, so 512-1023 is 512 bytes. Sector is
    // printed in hex padded to four digits, 0x2A as 002A.
    f.From = 512;
    f.To = 1023;
    f.Sector = 0x2A;
    EXPECT_EQ(FilesFaultLine(f), c.line) << static_cast<int>(c.code);
    // Compares the wordings without their fields. CannotWrite and CannotWriteStops begin alike and
    // count as two only because of how the second one ends.
    sentences.insert(FilesFaultSentence(c.code));
  }
  EXPECT_EQ(sentences.size(), sizeof cases / sizeof cases[0]);
}

// The second argument is the host's own text for the error. Exists and Full replace it with a
// fixed wording, which is why "x" does not appear in theirs, while Failed and Refused pass it
// through unchanged.
TEST(FilesFaults, HostReasonsAreZonpelsForAnEntryThereAndAFullDisk) {
  EXPECT_EQ(HostReason(HostWrite::Exists, "x"),
            "a file of that name is there already, and is left as it is");
  EXPECT_EQ(HostReason(HostWrite::Full, "x"), "the host's disk is full");
  EXPECT_EQ(HostReason(HostWrite::Failed, "Input/output error"), "Input/output error");
  EXPECT_EQ(HostReason(HostWrite::Refused, "it is the drive"), "it is the drive");
}

// The numbers of a summary are, in order, files, bytes, skipped, written with zeros and renamed,
// and the flag says that the copy stopped early. The first clause is there even for 0 files; the
// others follow in that same order, each left out when its count is 0 or the flag is false. The
// wording has no singular: one file is "1 files".
TEST(FilesFaults, TheSummaryHasAClauseForEachCountThatIsNotZero) {
  const struct {
    CopySummary summary;
    const char* line;
  } cases[] = {
      {{3, 1200, 0, 0, 0, false}, "copied 3 files (1200 bytes)"},
      {{3, 1200, 1, 0, 0, false}, "copied 3 files (1200 bytes); 1 skipped"},
      {{0, 0, 0, 2, 0, false}, "copied 0 files (0 bytes); 2 with bytes written as zeros"},
      {{1, 5, 0, 0, 4, true},
       "copied 1 files (5 bytes); 4 renamed; the copy stopped before its end"},
      {{9, 10, 1, 2, 3, true},
       "copied 9 files (10 bytes); 1 skipped; 2 with bytes written as zeros; 3 renamed; the copy "
       "stopped before its end"},
  };
  for (const auto& c : cases) EXPECT_EQ(SummaryLine(c.summary), c.line);
  // The arguments are files done, files in all, bytes done, bytes in all. The line holds only the
  // text: the \r that draws it over itself at a terminal is not part of it.
  EXPECT_EQ(ProgressLine(1, 2, 300, 4000), "copying: 1 of 2 files, 300 of 4000 bytes");
}

}  // namespace
}  // namespace zonpel
