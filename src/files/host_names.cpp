// Disk names made safe as host names.
#include "files/host_names.h"

#include "text/utf8.h"

namespace zonpel {

namespace {

bool IsControl(uint32_t c) { return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F); }

// Unicode's format characters that a name may hide: they draw nothing, or turn the text
// round (a name that shows as "txt.exe" but is one).
bool IsFormat(uint32_t c) {
  return c == 0x00AD || c == 0x061C || c == 0x180E || (c >= 0x200B && c <= 0x200F) ||
         (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x2064) ||
         (c >= 0x2066 && c <= 0x206F) || c == 0xFEFF || (c >= 0xFFF9 && c <= 0xFFFB);
}

bool IsWindowsForbidden(uint32_t c) {
  return c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' || c == '|';
}

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// Whether the part of name before its first dot (blanks before the dot dropped, as Windows
// drops them) is a device name of Windows.
bool IsReservedOnWindows(const std::string& name) {
  size_t end = name.find('.');
  if (end == std::string::npos) end = name.size();
  while (end > 0 && name[end - 1] == ' ') --end;
  std::string stem;
  for (size_t i = 0; i < end; ++i) stem += Upper(name[i]);
  if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL") return true;
  return stem.size() == 4 && (stem.compare(0, 3, "COM") == 0 || stem.compare(0, 3, "LPT") == 0) &&
         stem[3] >= '1' && stem[3] <= '9';
}

}  // namespace

std::string SafeHostName(std::string_view name, const NameRules& rules, bool* changed) {
  std::string out;
  bool replaced = false;
  for (size_t i = 0; i < name.size();) {
    uint32_t c;
    size_t length =
        Utf8CharAt(reinterpret_cast<const uint8_t*>(name.data()) + i, name.size() - i, c);
    if (length == 0) {  // no well-formed character: the byte alone
      length = 1;
      c = 0xFFFD;
      replaced = true;
    }
    if (c == '/' || c == '\\' || IsControl(c) || IsFormat(c) ||
        (rules.Windows && IsWindowsForbidden(c))) {
      out += '_';
      replaced = true;
    } else {
      AppendUtf8(out, c);
    }
    i += length;
  }
  if (out.empty() || out == "." || out == "..") {
    out.assign(out.empty() ? 1 : out.size(), '_');
    replaced = true;
  }
  if (rules.Windows) {
    // Windows drops a trailing dot or blank, so "A." and "A" would be one file.
    for (size_t i = out.size(); i > 0 && (out[i - 1] == '.' || out[i - 1] == ' '); --i) {
      out[i - 1] = '_';
      replaced = true;
    }
    if (IsReservedOnWindows(out)) {
      out.insert(out.begin(), '_');
      replaced = true;
    }
  }
  if (changed != nullptr) *changed = replaced;
  return out;
}

std::string NamesInDirectory::Key(const std::string& name) const {
  if (!rules_.FoldsCase) return name;
  std::string key;
  // Windows folds letters beyond ASCII too; the ASCII ones are what disks hold in practice.
  for (char c : name) key += Upper(c);
  return key;
}

std::string NamesInDirectory::Take(const std::string& name) {
  if (taken_.insert(Key(name)).second) return name;
  size_t dot = name.rfind('.');
  if (dot == 0 || dot == std::string::npos) dot = name.size();
  for (unsigned n = 2;; ++n) {
    std::string other = name.substr(0, dot) + "~" + std::to_string(n) + name.substr(dot);
    if (taken_.insert(Key(other)).second) return other;
  }
}

}  // namespace zonpel
