// Host files of --copy on Linux, by the POSIX calls and O_TMPFILE with linkat.
#include "host_linux/copy_files.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstring>
#include <utility>

#include "host_linux/nameless_file.h"
#include "host_posix/interrupt.h"

namespace zonpel {

namespace {

// Makes host directories and files so that a new file appears under its path only once its
// contents, times and mode are set. Create opens a file without its final name and hands the
// descriptor to a PosixNewFile. The caller then calls Write in file order and Commit once at the
// end; destroying the object without Commit leaves nothing under the path. Failing system calls
// are turned into a HostResult from errno, so errno has to be read before another call can change
// it.
HostResult ResultOf(int error) {
  HostResult r;
  r.Error = error;
  r.What = error == EEXIST                      ? HostWrite::Exists
           : error == ENOSPC || error == EDQUOT ? HostWrite::Full
                                                : HostWrite::Failed;
  return r;
}

// Reads the fields as local time in the process's zone. tm counts years from 1900 and months from
// 0, so March 2024 becomes 124 and 2.
timespec TimeOf(const LocalTime& t) {
  tm local = {};
  local.tm_year = t.Year - 1900;
  local.tm_mon = t.Month - 1;
  local.tm_mday = t.Day;
  local.tm_hour = t.Hour;
  local.tm_min = t.Minute;
  local.tm_sec = t.Second;
  local.tm_isdst = -1;  // as the zone has it on that day
  return {mktime(&local), 0};
}

class PosixNewFile : public NewHostFile {
 public:
  PosixNewFile(int fd, std::string path, std::string temporary, mode_t mode)
      : fd_(fd), path_(std::move(path)), temporary_(std::move(temporary)), mode_(mode) {}
  // After a successful link the file has two names, and unlinking the temporary one leaves it
  // under its path. The name is forgotten only after the unlink, so a signal in between still
  // finds it remembered.
  ~PosixNewFile() override {
    if (fd_ >= 0) close(fd_);
    if (!temporary_.empty()) {
      unlink(temporary_.c_str());
      ForgetTemporaryFile();
    }
  }

  HostResult Write(const uint8_t* bytes, size_t size) override {
    while (size > 0) {
      ssize_t n = write(fd_, bytes, size);
      if (n < 0 && errno == EINTR) continue;
      // A write that takes nothing would loop forever, so it ends as a full disk.
      if (n <= 0) return ResultOf(n < 0 ? errno : ENOSPC);
      bytes += n;
      size -= static_cast<size_t>(n);
    }
    return {};
  }

  // Times are set after the last Write, which would change them again, and the name comes after
  // times and mode.
  HostResult Commit(const LocalTime* time, bool readOnly) override {
    if (time != nullptr) {
      const timespec both[2] = {TimeOf(*time), TimeOf(*time)};
      if (futimens(fd_, both) != 0) return ResultOf(errno);
    }
    // Needed for writable files too, since the descriptor was opened with mode 0600. With mode_
    // 0644, a read-only file gets 0444.
    if (fchmod(fd_, readOnly ? mode_ & ~mode_t{0222} : mode_) != 0) return ResultOf(errno);
    int linked;
    if (temporary_.empty()) {
      linked = LinkNameless(fd_, path_);
    } else {
      // link, not rename: rename would replace a file that came there meanwhile.
      linked = link(temporary_.c_str(), path_.c_str());
      // A file system where no file has two names (vfat, exFAT): renamed, never over a file.
      if (linked != 0 && (errno == EPERM || errno == EOPNOTSUPP || errno == ENOSYS)) {
        linked = renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, path_.c_str(), RENAME_NOREPLACE);
        if (linked == 0) {
          // The rename used up the temporary name, so the destructor must not unlink it.
          temporary_.clear();
          ForgetTemporaryFile();
        }
      }
    }
    if (linked != 0) return ResultOf(errno);
    const int closed = close(fd_);
    // Linux releases the descriptor even when close reports an error, so the destructor must not
    // close that number again.
    fd_ = -1;
    if (closed != 0 && errno != EINTR) {
      const int error = errno;
      // The path was already linked, so a failed close has to take it away again; errno is saved
      // first because unlink may change it.
      unlink(path_.c_str());
      return ResultOf(error);
    }
    return {};
  }

 private:
  int fd_;
  std::string path_, temporary_;
  mode_t mode_;
};

class PosixHostFiles : public HostFiles {
 public:
  explicit PosixHostFiles(std::function<std::string(const std::string&)> refusal)
      : refusal_(std::move(refusal)) {
    // umask can be read only by setting it, so the old value is put back at once. A mask of 022
    // gives 0644.
    const mode_t mask = umask(0);
    umask(mask);
    mode_ = 0666 & ~mask;
  }

  char Separator() const override { return '/'; }
  std::string Refusal(const std::string& path) override { return refusal_ ? refusal_(path) : ""; }
  bool IsDirectory(const std::string& path) override {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  }
  // Unlike IsDirectory, a symbolic link to a directory does not count.
  bool IsPlainDirectory(const std::string& path) override {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  }
  HostResult MakeDirectory(const std::string& path) override {
    return mkdir(path.c_str(), 0777) == 0 ? HostResult{} : ResultOf(errno);
  }
  HostResult SetDirectoryTime(const std::string& path, const LocalTime& time) override {
    const timespec both[2] = {TimeOf(time), TimeOf(time)};
    return utimensat(AT_FDCWD, path.c_str(), both, 0) == 0 ? HostResult{} : ResultOf(errno);
  }
  std::unique_ptr<NewHostFile> Create(const std::string& path, HostResult& result) override {
    struct stat st;
    // lstat also finds a dangling link, so that name counts as taken. Commit still refuses a name
    // that appears later.
    if (lstat(path.c_str(), &st) == 0) {
      result = ResultOf(EEXIST);
      return nullptr;
    }
    const std::string dir = DirectoryOf(path);
    int fd = open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    std::string temporary;
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
      temporary = dir + "/.zonpel-XXXXXX";
      // mkostemp replaces the X's in place, so temporary then holds the real name.
      fd = mkostemp(temporary.data(), O_CLOEXEC);
      if (fd < 0) {
        temporary.clear();
      } else {
        // An interrupt, or any signal that ends zonpel, removes it.
        RememberTemporaryFile(temporary.c_str());
      }
    }
    if (fd < 0) {
      result = ResultOf(errno);
      return nullptr;
    }
    result = {};
    return std::make_unique<PosixNewFile>(fd, path, temporary, mode_);
  }
  HostResult WriteStandardOutput(const uint8_t* bytes, size_t size) override {
    while (size > 0) {
      ssize_t n = write(STDOUT_FILENO, bytes, size);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return ResultOf(n < 0 ? errno : EIO);
      bytes += n;
      size -= static_cast<size_t>(n);
    }
    return {};
  }
  bool ErrorsAtTerminal() override { return isatty(STDERR_FILENO) == 1; }
  // Falls back to 80 when standard error is no terminal or reports a width of zero.
  int ErrorColumns() override {
    struct winsize size;
    return ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 ? size.ws_col : 80;
  }
  // Counts from an arbitrary start, so only differences between two calls mean anything.
  uint64_t NowMs() override {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000 + static_cast<uint64_t>(now.tv_nsec) / 1000000;
  }
  std::string ErrorText(int error) override { return std::strerror(error); }
  bool FoldsCase() const override { return false; }
  bool WindowsNames() const override { return false; }

 private:
  std::function<std::string(const std::string&)> refusal_;
  mode_t mode_ = 0644;
};

}  // namespace

std::unique_ptr<HostFiles> MakeHostFiles(std::function<std::string(const std::string&)> refusal) {
  return std::make_unique<PosixHostFiles>(std::move(refusal));
}

}  // namespace zonpel
