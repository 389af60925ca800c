// The names that --copy gives host files: a disk's name (UTF-8) made safe for the host, so
// that it can neither leave its directory nor be refused, and names that would fall together
// in one directory told apart with ~2, ~3 before the extension.
//
//   "a/b"  -> "a_b"      ".."  -> "__"       "CON.TXT" -> "_CON.TXT" (Windows)
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

namespace zonpel {

// What the host's names may not hold.
struct NameRules {
  bool Windows = false;    // also no reserved device name, trailing dot or blank, :*?"<>|
  bool FoldsCase = false;  // names equal but for the case of letters are one name
};

// The host name of name (UTF-8): '/', '\', a control character (C0, DEL, C1) and a format
// character (zero-width and direction marks) each as '_'; "." and ".." and an empty name
// as underscores; under Windows' rules also :*?"<>| and a trailing dot or blank as '_', and a
// reserved device name (CON, PRN, AUX, NUL, COM1-COM9, LPT1-LPT9, with any extension) with
// '_' in front. changed (when given) says whether anything was replaced.
std::string SafeHostName(std::string_view name, const NameRules& rules, bool* changed = nullptr);

// The names given in one host directory, so that no two entries get one name.
class NamesInDirectory {
 public:
  explicit NamesInDirectory(const NameRules& rules) : rules_(rules) {}
  // name itself when it is free, else name with ~2, ~3... before its extension (the last
  // dot not at its start); the name returned is taken.
  std::string Take(const std::string& name);

 private:
  std::string Key(const std::string& name) const;

  NameRules rules_;
  std::set<std::string> taken_;
};

}  // namespace zonpel
