// Looking a code point up in the table of East Asian Width ranges.
#include "text/east_asian_width.h"

namespace zonpel {

EastAsianWidth EastAsianWidthOf(uint32_t codePoint) {
  // The first range that ends at or after the code point, by halving.
  size_t low = 0, high = kWidthRangeCount;
  while (low < high) {
    size_t middle = low + (high - low) / 2;
    if (kWidthRanges[middle].Last < codePoint) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  if (low < kWidthRangeCount && kWidthRanges[low].First <= codePoint) {
    return kWidthRanges[low].Width;
  }
  return EastAsianWidth::Narrow;
}

}  // namespace zonpel
