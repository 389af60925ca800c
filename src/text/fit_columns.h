// zonpel's own text fitted to a terminal's columns: a line that "\r" redraws must never be
// wider than the terminal, or it wraps and leaves rows behind.
#pragma once

#include <cstddef>
#include <string>

namespace zonpel {

// Cuts UTF-8 text after the characters that fill at most columns of a terminal (a wide or
// ambiguous character two, any other one); returns the columns that it fills then.
size_t FitColumns(std::string& text, size_t columns);

// The same for Shift_JIS text, where each byte fills one column: cut before a pair that
// does not fit whole.
size_t FitShiftJisColumns(std::string& text, size_t columns);

}  // namespace zonpel
