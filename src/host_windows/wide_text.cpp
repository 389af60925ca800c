// UTF-8 and UTF-16 through the Windows converters.
#include "host_windows/wide_text.h"

#include <windows.h>
// shellapi.h builds on windows.h.
#include <shellapi.h>

namespace zonpel {

// Converts text between UTF-8 and UTF-16, and fetches system error messages and the command line
// as UTF-8. Both converters call Windows twice, first for the length and then to fill a string of
// that size; a failed first call gives an empty string. SystemReason and CommandLineUtf8 pass what
// Windows returns through Utf8FromWide.
std::wstring WideFromUtf8(const std::string& text) {
  if (text.empty()) return {};
  int size = static_cast<int>(text.size());
  int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), n);
  return wide;
}

std::string Utf8FromWide(const std::wstring& text) {
  if (text.empty()) return {};
  int size = static_cast<int>(text.size());
  int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) WideCharToMultiByte(CP_UTF8, 0, text.data(), size, utf8.data(), n, nullptr, nullptr);
  return utf8;
}

std::string SystemReason(unsigned long code) {
  wchar_t* text = nullptr;
  DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), reinterpret_cast<LPWSTR>(&text),
      0, nullptr);
  if (n == 0) {  // no English text: the user's language
    n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
  }
  std::wstring wide = n > 0 && text != nullptr ? std::wstring(text, n) : std::wstring();
  if (text != nullptr) LocalFree(text);
  // Messages end in a full stop and a line break, so "Access is denied.\r\n" becomes "Access is
  // denied", ready to stand inside a longer line.
  while (!wide.empty() && (wide.back() == L'\n' || wide.back() == L'\r' || wide.back() == L' ' ||
                           wide.back() == L'.'))
    wide.pop_back();
  if (wide.empty()) return "error " + std::to_string(code);
  return Utf8FromWide(wide);
}

std::vector<std::string> CommandLineUtf8() {
  std::vector<std::string> words;
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  // On failure the list is empty, without even the program's name.
  if (wide == nullptr) return words;
  for (int i = 0; i < count; ++i) words.push_back(Utf8FromWide(wide[i]));
  // The pointers and the words share one block, so a single LocalFree releases them, after the
  // last conversion.
  LocalFree(wide);
  return words;
}

}  // namespace zonpel
