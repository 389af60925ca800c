// The Linux host's half of the drives: open(2), fstat and the block-device ioctls, the
// loop devices behind a device, nameless copies of pipes and packed files.
#include "host_linux/drives.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "host_linux/block_devices.h"
#include "host_linux/temp_copy.h"
#include "host_linux/unpack.h"
#include "host_posix/file_byte_source.h"
#include "text/failures.h"

namespace zonpel {

OpenFailure FailureOf(int error) {
  if (error == ENOENT || error == ENOTDIR || error == ENXIO || error == ENODEV) {
    return OpenFailure::NotFound;
  }
  if (error == EACCES || error == EPERM) return OpenFailure::AccessDenied;
  return OpenFailure::Other;
}

namespace {

OpenedFile Failed(int error) {
  OpenedFile file;
  file.Failure = FailureOf(error);
  file.Error = error;
  return file;
}

// "-" names standard input, as it does for every filter.
bool IsStandardInput(const std::string& path) { return path == "-"; }

// A descriptor of its own for what path names (standard input for "-"), read-only; -1 with
// errno set when it cannot be had. The open itself never waits when nonBlocking.
int OpenPath(const std::string& path, bool nonBlocking) {
  // A duplicate shares standard input's file status flags: they stay as they are.
  if (IsStandardInput(path)) return fcntl(0, F_DUPFD_CLOEXEC, 0);
  return open(path.c_str(), O_RDONLY | O_CLOEXEC | (nonBlocking ? O_NONBLOCK : 0));
}

// The open descriptor fd as an image source: its facts, and for a block device its size
// and sector size. Takes over fd.
OpenedFile Opened(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0) {
    int error = errno;
    close(fd);
    return Failed(error);
  }
  OpenedFile file;
  file.Facts = FactsOf(st);
  uint64_t size = 0;
  if (S_ISREG(st.st_mode)) {
    size = static_cast<uint64_t>(st.st_size);
  } else if (S_ISBLK(st.st_mode)) {
    if (ioctl(fd, BLKGETSIZE64, &size) != 0) {
      int error = errno;
      close(fd);
      return Failed(error);
    }
    int blockSize = 0;
    if (ioctl(fd, BLKSSZGET, &blockSize) == 0 && blockSize > 0) {
      file.LogicalBlockSize = static_cast<uint32_t>(blockSize);
    }
  }
  file.Source = std::make_unique<FileByteSource>(fd, size);
  return file;
}

class PosixDriveHost : public DriveHost {
 public:
  explicit PosixDriveHost(const char* tempFolder)
      : tempDirectory_(tempFolder != nullptr && *tempFolder != '\0' ? tempFolder : "/tmp"),
        archives_(tempDirectory_) {}

  OpenedFile Open(const std::string& path) override {
    // Non-blocking, so that the open itself never waits; a FIFO is opened again to be read.
    int fd = OpenPath(path, true);
    if (fd < 0) {
      int error = errno;
      OpenedFile file = Failed(error);
      if (error == EISDIR) file.Facts.Kind = FileKind::Directory;
      return file;
    }
    OpenedFile file = Opened(fd);
    if (file.Facts.Kind == FileKind::Directory) file.Source.reset();
    return file;
  }

  FileFacts Facts(const std::string& path) override {
    struct stat st;
    if ((IsStandardInput(path) ? fstat(0, &st) : stat(path.c_str(), &st)) != 0) return {};
    return FactsOf(st);
  }

  Behind IsBehind(const FileFacts& image, const FileFacts& file) override {
    KernelProbe probe;
    return WhatLiesBehind(probe, image, file);
  }

  OpenedFile CopyStream(const std::string& path, OpenedFile& fifo, uint64_t limit) override {
    int stream = OpenPath(path, false);
    int error = errno;
    fifo.Source.reset();
    if (stream < 0) return Failed(error);
    OpenedFile copied;
    std::string reason;
    int copy = MakeNamelessFile(tempDirectory_, true, reason);
    if (copy >= 0) {
      SparseCopy sparse(copy, limit);
      if (!zonpel::CopyStream(stream, sparse, reason)) {
        close(copy);
        copy = -1;
        if (sparse.OverLimit()) reason = CopyFailure(CopyFault::StreamTooLarge, "", "", limit);
      }
    }
    close(stream);
    if (copy < 0) {
      copied.Failure = OpenFailure::Other;
      copied.Reason = reason;
      return copied;
    }
    return Opened(copy);
  }

  const ArchiveLibrary* ArchiveFunctions(std::string& reason) override {
    return archives_.ArchiveFunctions(reason);
  }
  std::unique_ptr<ImageCopy> NewImageCopy(std::string& reason) override {
    return archives_.NewImageCopy(reason);
  }
  void NamesInUtf8(bool on) override { archives_.NamesInUtf8(on); }

  std::string RealDrive(char) override { return ""; }  // Linux names its devices by path

  std::string ErrorText(int error) override { return std::strerror(error); }

 private:
  std::string tempDirectory_;
  LinuxArchiveHost archives_;
};

}  // namespace

std::unique_ptr<DriveTable> MakeHostDrives(const Settings& settings, uint64_t copyLimit) {
  return std::make_unique<DriveTable>(std::make_unique<PosixDriveHost>(settings.TempFolder),
                                      settings.Drives, copyLimit);
}

}  // namespace zonpel
