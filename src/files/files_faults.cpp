// One sentence for each line that --list and --copy say of their own.
#include "files/files_faults.h"

#include "core/hex.h"
#include "text/translate.h"
#include "text/worded.h"

namespace zonpel {

const char* FilesFaultSentence(FilesFaultCode code) {
  using C = FilesFaultCode;
  switch (code) {
    case C::NoSuchPath:
      return N_("{0}: no such file or directory on the drive");
    case C::RenamedUnsafe:
      return N_("{0}: written as {1} (its name holds what the host's names may not)");
    case C::RenamedTaken:
      return N_("{0}: written as {1} (another entry of the directory has its name)");
    case C::ZerosUnread:
      return N_("{0}: bytes {1}-{2} (sector {3}) cannot be read; they are written as zeros");
    case C::ZerosPastChain:
      return N_("{0}: bytes {1}-{2} lie past the end of its chain; they are written as zeros");
    case C::DeletedDirectory:
      return N_("{0}: a deleted directory, which is not recovered");
    case C::DeletedReused:
      return N_("{0}: deleted, and its clusters are no longer all free; not recovered");
    case C::NotWrittenTo:
      return N_("{0}: not written to {1}, {2}");
    case C::HostSkipped:
      return N_("{0}: {1}");
    case C::CannotWrite:
      return N_("{0}: cannot be written: {1}");
    case C::CannotWriteStops:
      return N_("{0}: cannot be written: {1}; the copy stops, and no part of the file is left");
    case C::LinkToDirectory:
      return N_("{0}: {1} is a link to a directory, and nothing is written through it");
    case C::CannotWriteOutput:
      return N_("{0}: cannot be written to standard output: {1}");
    case C::OutputOnePath:
      return N_("--copy: -F- writes one file to standard output, and one PATH is expected");
    case C::OutputIsDirectory:
      return N_("{0}: a directory; -F- writes the bytes of one file to standard output");
    case C::FolderRefused:
      return N_("--copy: -F{0}: {1}");
    case C::FolderNotDirectory:
      return N_("--copy: -F{0}: not a directory");
  }
  return "";
}

std::string FilesFaultLine(const FilesFault& fault) {
  const char* sentence = FilesFaultSentence(fault.Code);
  switch (fault.Code) {
    case FilesFaultCode::ZerosUnread:
      return Worded(sentence, {fault.Path, std::to_string(fault.From), std::to_string(fault.To),
                               HexText(fault.Sector, 4)});
    case FilesFaultCode::ZerosPastChain:
      return Worded(sentence, {fault.Path, std::to_string(fault.From), std::to_string(fault.To)});
    case FilesFaultCode::HostSkipped:
    case FilesFaultCode::CannotWrite:
    case FilesFaultCode::CannotWriteStops:
    case FilesFaultCode::CannotWriteOutput:
      return Worded(sentence, {fault.Path, fault.Reason});
    case FilesFaultCode::FolderRefused:
    case FilesFaultCode::FolderNotDirectory:
      return Worded(sentence, {fault.Other, fault.Reason});
    default:
      // Every other sentence names the path, the other path or name, the reason.
      return Worded(sentence, {fault.Path, fault.Other, fault.Reason});
  }
}

std::string HostReason(HostWrite what, const std::string& hostText) {
  switch (what) {
    case HostWrite::Exists:
      return Tr(N_("a file of that name is there already, and is left as it is"));
    case HostWrite::Full:
      return Tr(N_("the host's disk is full"));
    default:
      return hostText;
  }
}

std::string SummaryLine(const CopySummary& s) {
  std::string line = Worded(N_("copied {0} files ({1} bytes)"),
                            {std::to_string(s.Files), std::to_string(s.Bytes)});
  // The clauses are whole sentences; the language says how one follows another.
  const std::string then = Tr(N_("; "));
  auto clause = [&](const char* sentence, uint64_t count) {
    line += then;
    line += Worded(sentence, {std::to_string(count)});
  };
  if (s.Skipped != 0) clause(N_("{0} skipped"), s.Skipped);
  if (s.Filled != 0) clause(N_("{0} with bytes written as zeros"), s.Filled);
  if (s.Renamed != 0) clause(N_("{0} renamed"), s.Renamed);
  if (s.Stopped) clause(N_("the copy stopped before its end"), 0);
  return line;
}

std::string ProgressLine(uint64_t files, uint64_t totalFiles, uint64_t bytes, uint64_t totalBytes) {
  return Worded(N_("copying: {0} of {1} files, {2} of {3} bytes"),
                {std::to_string(files), std::to_string(totalFiles), std::to_string(bytes),
                 std::to_string(totalBytes)});
}

}  // namespace zonpel
