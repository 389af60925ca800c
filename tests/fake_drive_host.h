// A host for the drive table with no system behind it: paths that name files in memory,
// devices and their numbers, which files lie behind which devices, real drives by letter,
// and the lines said on standard error kept in a list. The same on every build.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/text_stream.h"
#include "drives/drive_host.h"
#include "drives/drive_table.h"
#include "images/byte_source.h"

namespace zonpel::testing {

// Bytes in memory that fail with error from byte bad on: a read delivers what lies before
// bad, then Error. bad past the end: a source that never fails.
class FaultySource : public ByteSource {
 public:
  FaultySource(const std::vector<uint8_t>& bytes, uint64_t bad, int error)
      : bytes_(bytes), bad_(bad), error_(error) {}

  ByteRead ReadAt(uint64_t offset, uint8_t* buffer, size_t size) override {
    ByteRead read;
    for (uint64_t at = offset; at < offset + size && at < bytes_.size(); ++at) {
      if (at >= bad_) {
        read.Error = error_;
        break;
      }
      buffer[read.Got++] = bytes_[at];
    }
    return read;
  }
  uint64_t Size() const override { return bytes_.size(); }

 private:
  const std::vector<uint8_t>& bytes_;
  uint64_t bad_;
  int error_;
};

// One thing that a path names.
struct FakeFile {
  FileKind Kind = FileKind::Regular;
  FileIdentity Identity;
  uint64_t DeviceNumber = 0;
  std::vector<uint8_t> Bytes;
  uint64_t BadFrom = ~uint64_t{0};  // reads fail with BadError from this byte on
  int BadError = 0;
  uint32_t LogicalBlockSize = 0;
  OpenFailure Failure = OpenFailure::None;  // set: the path cannot be opened
  int Error = 0;                            // and the host's error number for it
};

// Standard error as a list of lines, each Put one line and its LF.
class LineSink : public ByteSink {
 public:
  explicit LineSink(std::vector<std::string>& lines) : lines_(lines) {}
  void Put(const uint8_t* data, size_t size) override {
    std::string line(reinterpret_cast<const char*>(data), size);
    if (!line.empty() && line.back() == '\n') line.pop_back();
    lines_.push_back(line);
  }

 private:
  std::vector<std::string>& lines_;
};

// The fake host's error numbers that ErrorText words.
inline constexpr int kNoSuchFile = 2;
inline constexpr int kAccessDenied = 13;

struct FakeHostState {
  std::map<std::string, FakeFile> Files;
  // (device number, file index): the file lies behind the block device.
  std::set<std::pair<uint64_t, uint64_t>> Behind;
  // Block devices (by number) whose make-up the host cannot work out.
  std::set<uint64_t> Unknown;
  std::map<char, std::string> RealDrives;
  std::vector<std::string> Said;  // the lines on standard error
  LineSink Errors{Said};
  int Opens = 0;
  std::string SetWithoutBlank;  // how the fake shell sets a value with no blank, "" for none
};

class FakeDriveHost : public DriveHost {
 public:
  explicit FakeDriveHost(FakeHostState& state) : state_(state) {}

  OpenedFile Open(const std::string& path) override {
    ++state_.Opens;
    OpenedFile file;
    auto it = state_.Files.find(path);
    if (it == state_.Files.end()) {
      file.Failure = OpenFailure::NotFound;
      file.Error = kNoSuchFile;
      return file;
    }
    const FakeFile& f = it->second;
    file.Facts = FactsOf(f);
    if (f.Failure != OpenFailure::None) {
      file.Facts = {};
      file.Failure = f.Failure;
      file.Error = f.Error;
      file.SectorSize = f.LogicalBlockSize;  // BadSectorSize: what the device reports
      return file;
    }
    if (f.Kind == FileKind::Directory) return file;
    file.LogicalBlockSize = f.LogicalBlockSize;
    file.Source = std::make_unique<FaultySource>(f.Bytes, f.BadFrom, f.BadError);
    return file;
  }

  FileFacts Facts(const std::string& path) override {
    auto it = state_.Files.find(path);
    return it == state_.Files.end() ? FileFacts{} : FactsOf(it->second);
  }

  Behind IsBehind(const FileFacts& device, const FileFacts& file) override {
    if (state_.Behind.count({device.DeviceNumber, file.Identity.Index}) != 0) return Behind::Yes;
    return state_.Unknown.count(device.DeviceNumber) != 0 ? Behind::Unknown : Behind::No;
  }

  OpenedFile CopyStream(const std::string&, OpenedFile& fifo, uint64_t) override {
    fifo.Source.reset();
    OpenedFile file;
    file.Failure = OpenFailure::Other;
    file.Reason = "no pipes here";
    return file;
  }

  // No libarchive and no temporary files: an image here is never packed.
  const ArchiveLibrary* ArchiveFunctions(std::string& reason) override {
    reason = "no archives here";
    return nullptr;
  }
  std::unique_ptr<ImageCopy> NewImageCopy(std::string& reason) override {
    reason = "no copies here";
    return nullptr;
  }

  std::string RealDrive(char letter) override {
    auto it = state_.RealDrives.find(letter);
    return it == state_.RealDrives.end() ? "" : it->second;
  }

  std::string SettingWithoutBlank(const std::string& name, const std::string& value) override {
    if (state_.SetWithoutBlank.empty()) return {};
    return state_.SetWithoutBlank + " \"" + name + "=" + value + "\"";
  }

  std::string ErrorText(int error) override {
    if (error == kNoSuchFile) return "No such file";
    if (error == kAccessDenied) return "Access denied";
    return "error " + std::to_string(error);
  }

 private:
  static FileFacts FactsOf(const FakeFile& f) {
    FileFacts facts;
    facts.Kind = f.Kind;
    facts.Identity = f.Identity;
    facts.DeviceNumber = f.DeviceNumber;
    return facts;
  }

  FakeHostState& state_;
};

// The drive table over the fake host, with the variables of env; its reasons in ASCII
// into state.Said.
inline std::unique_ptr<DriveTable> FakeDrives(FakeHostState& state,
                                              const std::map<std::string, std::string>& env) {
  auto drives = std::make_unique<DriveTable>(
      std::make_unique<FakeDriveHost>(state), [&env](const char* name) -> const char* {
        auto it = env.find(name);
        return it == env.end() ? nullptr : it->second.c_str();
      });
  drives->ReasonsIn({&state.Errors, OwnEncoding::Ascii});
  return drives;
}

}  // namespace zonpel::testing
