// Paths past Windows' old limit of MAX_PATH characters.
#pragma once

#include <string>

namespace zonpel {

// path as Windows opens it whatever its length: unchanged while its full form is shorter
// than MAX_PATH, or when it is a device or \\?\ path already; else the full form with the
// \\?\ prefix (\\?\UNC\ for a share), which lifts the limit on every Windows.
std::wstring LongPath(const std::wstring& path);

// The UTF-8 path of a setting or an argument as LongPath gives it, in UTF-16.
std::wstring WindowsPathOf(const std::string& utf8);

}  // namespace zonpel
