// Member names: the checks of UTF-8 and Shift_JIS and the spelling that lists and matches.
#include "archives/member_names.h"

#include <cstdint>
#include <unordered_map>
#include <utility>

#include "text/shift_jis.h"
#include "text/utf8.h"

namespace zonpel {

namespace {

// Strips one leading "./" only, so "././A" becomes "./A"; a name shorter than two characters comes
// back unchanged.
std::string WithoutDotSlash(const std::string& name) {
  return name.compare(0, 2, "./") == 0 ? name.substr(2) : name;
}

}  // namespace

bool IsUtf8(const std::string& bytes) {
  return IsUtf8Text(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

bool ShiftJisToUtf8(const std::string& bytes, std::string& utf8) {
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
  const size_t n = bytes.size();
  std::string out;
  for (size_t i = 0; i < n;) {
    uint16_t c = 0;
    if (IsShiftJisLead(p[i])) {
      // A lead byte at the very end has no second byte, and the pair lookup below would read past
      // the name.
      if (i + 1 >= n) return false;
      c = ShiftJisPairCodePoint(p[i], p[i + 1]);
      i += 2;
    } else {
      c = ShiftJisSingleCodePoint(p[i]);
      ++i;
    }
    if (c == 0) return false;
    AppendUtf8(out, c);
  }
  // The caller's string is written only here, so a false return leaves it as it was.
  utf8 = std::move(out);
  return true;
}

std::string Utf8Spelling(const std::string& bytes) {
  // UTF-8 must be tried first, since its bytes can read as Shift_JIS too: C2 B1 is one character
  // in UTF-8 but two half-width katakana in Shift_JIS.
  if (IsUtf8(bytes)) return bytes;
  std::string utf8;
  if (ShiftJisToUtf8(bytes, utf8)) return utf8;
  return bytes;
}

std::string WideToUtf8(const wchar_t* wide) {
  std::string out;
  for (const wchar_t* w = wide; *w != 0; ++w) {
    uint32_t c = static_cast<uint32_t>(*w);
    // Reading w[1] stays inside the string: at worst it is the closing zero, which fails the range
    // test. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    if (sizeof(wchar_t) == 2 && c >= 0xD800 && c <= 0xDBFF && w[1] >= 0xDC00 && w[1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<uint32_t>(w[1]) - 0xDC00);
      ++w;
    }
    AppendUtf8(out, c);  // a lone surrogate becomes U+FFFD
  }
  return out;
}

// The last comparison converts wanted as well, so raw Shift_JIS bytes still match a member whose
// spelling is already UTF-8.
bool NamesMember(const std::string& wanted, const std::string& bytes, const std::string& spelling) {
  const std::string want = WithoutDotSlash(wanted);
  return want == WithoutDotSlash(bytes) || want == WithoutDotSlash(spelling) ||
         WithoutDotSlash(Utf8Spelling(wanted)) == WithoutDotSlash(spelling);
}

MemberPick PickOf(const std::string& wanted) {
  MemberPick pick;
  // The last '#' counts: "A#1#2" asks for the second member named "A#1".
  const size_t hash = wanted.rfind('#');
  // At most 9 digits: the number never overflows, and no archive holds more members.
  if (hash == std::string::npos || hash == 0 || hash + 1 == wanted.size() ||
      wanted.size() - hash - 1 > 9) {
    return pick;
  }
  size_t n = 0;
  for (size_t i = hash + 1; i < wanted.size(); ++i) {
    if (wanted[i] < '0' || wanted[i] > '9') return pick;
    n = n * 10 + static_cast<size_t>(wanted[i] - '0');
  }
  if (n == 0) return pick;
  pick.Name = wanted.substr(0, hash);
  pick.Ordinal = n;
  return pick;
}

bool SameName(const std::string& a, const std::string& b) {
  return WithoutDotSlash(a) == WithoutDotSlash(b);
}

std::vector<std::string> ListedNames(const std::vector<std::string>& spellings) {
  std::unordered_map<std::string, size_t> count, seen;
  // Counting comes first, because the first of several equal names must already know that it needs
  // #1. "A", "./A", "B" are listed as "A#1", "./A#2", "B".
  for (const std::string& s : spellings) ++count[WithoutDotSlash(s)];
  std::vector<std::string> listed = spellings;
  for (std::string& name : listed) {
    const std::string key = WithoutDotSlash(name);
    if (count[key] > 1) {
      name += '#';
      name += std::to_string(++seen[key]);
    }
  }
  return listed;
}

}  // namespace zonpel
