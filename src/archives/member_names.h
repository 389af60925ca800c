// Member names as zonpel lists and matches them: by their UTF-8 spelling, whatever the
// archive stored.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace zonpel {

// Whether bytes are well-formed UTF-8 (no overlong forms, no surrogates).
bool IsUtf8(const std::string& bytes);

// bytes read as Shift_JIS (code page 932), in UTF-8, into utf8; false when a byte or a pair
// has no character there.
bool ShiftJisToUtf8(const std::string& bytes, std::string& utf8);

// The UTF-8 spelling of a name stored as bytes: the bytes themselves when they are UTF-8,
// else their conversion from Shift_JIS when they read as such, else the bytes (which are
// shown escaped).
std::string Utf8Spelling(const std::string& bytes);

// wide as UTF-8 (UTF-32, or UTF-16 where wchar_t has 16 bits).
std::string WideToUtf8(const wchar_t* wide);

// Whether wanted (ZONPEL_MEMBER_X: UTF-8, or a name's raw bytes) names the member stored as
// bytes and spelled spelling; a leading "./" on either side is no part of the name.
bool NamesMember(const std::string& wanted, const std::string& bytes, const std::string& spelling);

// A choice among members of one name: ZONPEL_MEMBER_X=NAME#N, the Nth member named NAME in
// the archive's order (N from 1). Ordinal 0 when wanted does not end in # and a number.
struct MemberPick {
  std::string Name;
  size_t Ordinal = 0;
};
MemberPick PickOf(const std::string& wanted);

// Whether two spellings are one name (a leading "./" is no part of either).
bool SameName(const std::string& a, const std::string& b);

// The names as they are listed: a name that several members share gets #1, #2... in the
// archive's order, as ZONPEL_MEMBER_X picks one of them; every other stays as it is.
std::vector<std::string> ListedNames(const std::vector<std::string>& spellings);

}  // namespace zonpel
