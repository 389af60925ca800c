// One sentence for each line that --map and --find say of their own.
#include "map/map_faults.h"

#include "core/hex.h"
#include "text/translate.h"
#include "text/worded.h"

namespace zonpel {

// Turns a fault value into the line of text that the user reads. MapFaultLine takes the sentence
// for the code from MapFaultSentence and gives it to Worded with the values for its placeholders,
// so each value list must keep the order of {0} and {1} in the sentence. A new code needs a case
// in both switches.
const char* MapFaultSentence(MapFaultCode code) {
  switch (code) {
    case MapFaultCode::MoreOnDrive:
      return N_("and {0} more on the drive: zonpel --map {1} shows them");
    case MapFaultCode::NoSuchPath:
      return N_("{0}: no such file or directory on the drive");
    case MapFaultCode::NotShiftJis:
      return N_("--find: {0} has characters that Shift_JIS cannot hold");
    case MapFaultCode::NotJis:
      return N_("--find: {0} has characters that JIS X 0208 cannot hold");
    case MapFaultCode::SectorsSkipped:
      return N_("sectors {0}-{1} cannot be read; they are skipped");
  }
  return "";
}

std::string MapFaultLine(const MapFault& fault) {
  const char* sentence = MapFaultSentence(fault.Code);
  // Drive 2 gives "C:"; a number of 26 or more falls back to "A:", so the letter stays within A to
  // Z.
  const std::string drive = {static_cast<char>('A' + (fault.Drive < 26 ? fault.Drive : 0)), ':'};
  switch (fault.Code) {
    case MapFaultCode::MoreOnDrive:
      return drive + " " + Worded(sentence, {std::to_string(fault.Count), drive});
    case MapFaultCode::NoSuchPath:
      return drive + " " + Worded(sentence, {fault.Word});
    case MapFaultCode::NotShiftJis:
    case MapFaultCode::NotJis:
      return Worded(sentence, {fault.Word});
    case MapFaultCode::SectorsSkipped:
      return drive + " " + Worded(sentence, {HexText(fault.First, 4), HexText(fault.Last, 4)});
  }
  return "";
}

}  // namespace zonpel
