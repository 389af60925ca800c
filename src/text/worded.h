// zonpel's own sentences worded as text for a screen or a listing (UTF-8), with their
// values in place: the lines of --list and --copy, the messages of --view.
#pragma once

#include <initializer_list>
#include <string>

namespace zonpel {

// A sentence of zonpel's own, marked N_ where it is written, in the user's language (Tr),
// each placeholder {N} (N from 0 to 9) replaced by args[N] as it is (UTF-8, escaped already).
std::string Worded(const char* sentence, std::initializer_list<std::string> args = {});

}  // namespace zonpel
