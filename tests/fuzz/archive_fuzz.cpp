// A fuzz target for the archive reader: the input, held in memory, is judged and unpacked
// as a drive's file would be, into a nameless temporary file in TMPDIR (else /tmp). An
// input is either no packed file, a copy no larger than the limit, or a refusal with a
// reason; a member the input names (after a first byte of 'M') is asked for by name too.
//
// Not part of the normal build or test run; README.md beside it says how to build and run it.
#include <stdlib.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "host_linux/unpack.h"

namespace {

constexpr uint64_t kLimit = 4 << 20;

void Check(bool ok) {
  if (!ok) abort();
}

zonpel::LinuxArchiveHost& Host() {
  static zonpel::LinuxArchiveHost host([] {
    const char* tmp = getenv("TMPDIR");
    return std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp");
  }());
  return host;
}

void Judge(const uint8_t* data, size_t size, const char* member) {
  zonpel::ArchiveRequest request;
  request.Member = member;
  request.MemberVariable = "ZONPEL_MEMBER_A";
  request.Limit = kLimit;
  zonpel::MemoryByteSource source(data, size);
  zonpel::ArchiveResult result = zonpel::UnpackArchive(source, request, Host());
  switch (result.What) {
    case zonpel::Unpacked::NotPacked:
      Check(!result.Image && member == nullptr);
      break;
    case zonpel::Unpacked::Copied:
      Check(result.Image != nullptr && result.Image->Size() <= kLimit);
      break;
    case zonpel::Unpacked::Refused:
      Check(!result.Image && !result.Reason.empty());
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Judge(data, size, nullptr);
  // "M", a name up to a NUL byte, then the archive: the member of that name.
  if (size > 2 && data[0] == 'M') {
    const uint8_t* end = static_cast<const uint8_t*>(memchr(data + 1, 0, size - 1));
    if (end != nullptr) {
      std::string name(reinterpret_cast<const char*>(data + 1),
                       static_cast<size_t>(end - data - 1));
      Judge(end + 1, size - static_cast<size_t>(end + 1 - data), name.c_str());
    }
  }
  return 0;
}
