// The words of the volume's faults (VolumeFault): one sentence for each code, in one table,
// worded with the fault's fields and the owner's path as {0}:
//
//   /DOC/MEMO.TXT: its chain loops back to cluster 1A
#pragma once

#include <string>

#include "volume/volume.h"

namespace zonpel {

// The line of fault on volume in the user's language (UTF-8, no line end, no "zonpel: "),
// its paths written in style (each name escaped, as PathOf writes it).
std::string FaultLine(const Volume& volume, const VolumeFault& fault,
                      Volume::PathStyle style = Volume::PathStyle::Utf8);

// The English sentence of a code, with its placeholders: for the catalogs and the tests.
const char* FaultSentence(VolumeFaultCode code);

}  // namespace zonpel
