// The lookup in the table of printable code points.
#include "text/printable.h"

namespace zonpel {

bool IsPrintableCodePoint(uint32_t codePoint) {
  size_t low = 0, high = kPrintableRangeCount;
  while (low < high) {
    size_t mid = (low + high) / 2;
    if (kPrintableRanges[mid].Last < codePoint) {
      low = mid + 1;
    } else if (kPrintableRanges[mid].First > codePoint) {
      high = mid;
    } else {
      return true;
    }
  }
  return false;
}

}  // namespace zonpel
