// A file written beside its name and renamed over it when whole.
#include "host_linux/whole_file.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "host_linux/drives.h"
#include "host_linux/nameless_file.h"
#include "host_posix/console_sink.h"
#include "host_posix/interrupt.h"

namespace zonpel {

namespace {

// Why an existing file of st may not be replaced, "" when it may.
std::string ReplaceRefusal(const OutputFiles& files, const struct stat& st) {
  return files.ReplaceRefusal(FactsOf(st));
}

class PosixWholeFile : public WholeFile {
 public:
  // fd: the file, with no name (temporary empty) or under temporary, which is remembered
  // for the ways out already.
  PosixWholeFile(int fd, std::string name, std::string temporary, const char* shownName,
                 const OutputFiles& files, const OwnStream& errors)
      : name_(std::move(name)),
        temporary_(std::move(temporary)),
        files_(files),
        errors_(errors),
        sink_(fd, shownName, errors) {}

  ~PosixWholeFile() override {
    if (!committed_) Discard();
  }

  void Put(const uint8_t* data, size_t size) override { sink_.Put(data, size); }
  bool Failed() const override { return sink_.Failed(); }

  bool Commit() override {
    if (committed_) return true;
    if (sink_.Failed()) {
      Discard();
      return false;
    }
    if (temporary_.empty() && !GiveTemporaryName()) {
      Discard();
      return false;
    }
    // Closed before the rename, so that a write error that only the close reports (a
    // network file system) never leaves a short file under the name.
    if (!sink_.Close()) {
      Discard();
      return false;
    }
    // Asked again at the last moment: the name may have become a drive's image meanwhile.
    struct stat st;
    if (stat(name_.c_str(), &st) == 0) {
      std::string why = ReplaceRefusal(files_, st);
      if (!why.empty()) {
        SayCannotCreate(errors_, name_.c_str(), why.c_str());
        Discard();
        return false;
      }
    }
    if (rename(temporary_.c_str(), name_.c_str()) != 0) {
      SayCannotCreate(errors_, name_.c_str(), std::strerror(errno));
      Discard();
      return false;
    }
    ForgetTemporaryFile();
    committed_ = true;
    return true;
  }

 private:
  // A nameless file gets a name of its own beside the name, through /proc, or where /proc
  // is not there, by the descriptor itself.
  bool GiveTemporaryName() {
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string candidate =
          name_ + ".zonpel-" + std::to_string(getpid()) + "-" + std::to_string(attempt);
      if (LinkNameless(sink_.Fd(), candidate) == 0) {
        temporary_ = candidate;
        RememberTemporaryFile(temporary_.c_str());
        return true;
      }
      if (errno != EEXIST) break;
    }
    SayCannotCreate(errors_, name_.c_str(), std::strerror(errno));
    return false;
  }

  void Discard() {
    sink_.Close();
    if (!temporary_.empty()) unlink(temporary_.c_str());
    ForgetTemporaryFile();
    temporary_.clear();
    committed_ = true;  // nothing is left to commit
  }

  std::string name_;
  std::string temporary_;
  const OutputFiles& files_;
  OwnStream errors_;
  FdSink sink_;
  bool committed_ = false;
};

}  // namespace

std::unique_ptr<WholeFile> MakeWholeFile(const char* shownName, const OutputFiles& files,
                                         const OwnStream& errors, bool nameless) {
  std::string name = shownName;
  struct stat st;
  if (stat(name.c_str(), &st) == 0) {
    std::string why = ReplaceRefusal(files, st);
    if (!why.empty()) {
      SayCannotCreate(errors, shownName, why.c_str());
      return nullptr;
    }
    // A link is kept: the file it leads to is the one replaced.
    struct stat link;
    char real[PATH_MAX];
    if (lstat(name.c_str(), &link) == 0 && S_ISLNK(link.st_mode) &&
        realpath(name.c_str(), real) != nullptr) {
      name = real;
    }
  }
  const std::string directory = DirectoryOf(name);
  int fd = nameless ? open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666) : -1;
  std::string temporary;
  if (!nameless || (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL))) {
    // A file system without nameless files: a name of its own, removed by every way out.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
      temporary = name + ".zonpel-" + std::to_string(getpid()) + "-" + std::to_string(attempt);
      RememberTemporaryFile(temporary.c_str());
      fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
      if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) ForgetTemporaryFile();
  }
  if (fd < 0) {
    SayCannotCreate(errors, shownName, std::strerror(errno));
    return nullptr;
  }
  return std::make_unique<PosixWholeFile>(fd, name, temporary, shownName, files, errors);
}

}  // namespace zonpel
