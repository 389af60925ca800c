// FileFacts from stat(2).
#include "host_posix/file_facts.h"

namespace zonpel {

FileFacts FactsOf(const struct stat& st) {
  FileFacts facts;
  // Sockets match none of these tests and end up as Other, as would a symbolic link from lstat.
  facts.Kind = S_ISREG(st.st_mode)    ? FileKind::Regular
               : S_ISBLK(st.st_mode)  ? FileKind::BlockDevice
               : S_ISCHR(st.st_mode)  ? FileKind::CharacterDevice
               : S_ISFIFO(st.st_mode) ? FileKind::Fifo
               : S_ISDIR(st.st_mode)  ? FileKind::Directory
                                      : FileKind::Other;
  facts.Identity = {true, static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
  // The device a special file stands for, unlike st_dev above, which holds the file itself.
  facts.DeviceNumber = static_cast<uint64_t>(st.st_rdev);
  // Size 0 for a block device means not known here, not empty.
  facts.Size = S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
  facts.Dated = true;
  facts.ModifiedSeconds = static_cast<int64_t>(st.st_mtim.tv_sec);
  facts.ModifiedNanoseconds = static_cast<uint32_t>(st.st_mtim.tv_nsec);
  return facts;
}

}  // namespace zonpel
