// UTF-8 and UTF-16 on Windows: zonpel keeps its paths, settings and arguments in UTF-8 and
// hands them to Windows as UTF-16.
#pragma once

#include <string>
#include <vector>

namespace zonpel {

// UTF-16 of a UTF-8 text; a malformed sequence becomes U+FFFD.
std::wstring WideFromUtf8(const std::string& text);

// UTF-8 of a UTF-16 text; an unpaired surrogate becomes U+FFFD.
std::string Utf8FromWide(const std::wstring& text);

// Windows' own words for an error code, in English where Windows has them, as UTF-8 without
// the line end.
std::string SystemReason(unsigned long code);

// The process's command line as UTF-8 words, split by CommandLineToArgvW.
std::vector<std::string> CommandLineUtf8();

}  // namespace zonpel
