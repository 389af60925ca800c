// The \\?\ form of long paths. The manifest (zonpel.manifest) declares zonpel.exe aware of
// long paths too, which Windows 10 honours where long paths are enabled; the prefix works
// everywhere, and needs the full path with backslashes, no "." or "..", as GetFullPathNameW
// makes it.
#include "host_windows/long_path.h"

#include <windows.h>

#include "host_windows/wide_text.h"

namespace zonpel {

namespace {

bool StartsWith(const std::wstring& text, const wchar_t* prefix) {
  return text.compare(0, wcslen(prefix), prefix) == 0;
}

// The full form of path, or nothing when Windows cannot make it.
std::wstring FullPath(const std::wstring& path) {
  DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) return std::wstring();
  std::wstring full(size, L'\0');
  DWORD got = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
  if (got == 0 || got >= size) return std::wstring();
  full.resize(got);
  return full;
}

}  // namespace

std::wstring LongPath(const std::wstring& path) {
  if (path.empty() || StartsWith(path, L"\\\\?\\") || StartsWith(path, L"\\\\.\\")) return path;
  std::wstring full = FullPath(path);
  if (full.size() < MAX_PATH) return path;
  if (StartsWith(full, L"\\\\?\\") || StartsWith(full, L"\\\\.\\")) return full;
  if (StartsWith(full, L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

std::wstring WindowsPathOf(const std::string& utf8) { return LongPath(WideFromUtf8(utf8)); }

}  // namespace zonpel
