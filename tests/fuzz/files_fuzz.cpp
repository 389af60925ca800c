// A fuzz target for --list and --copy over hostile FAT volumes: the input, held in memory,
// is drive A:'s sectors (of the size its boot sector gives, else 512 bytes). The whole tree
// is listed with deleted entries, then copied with them onto host files that take every
// byte and keep none, the names made safe by both hosts' rules. Loops, cross links, chains
// out of the data area and names of any bytes must neither crash nor hang, and no name
// handed to the host may leave its directory. Built like image_fuzz (README.md).
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/host_files.h"
#include "files/files_command.h"
#include "memory_dos.h"
#include "volume/name_text.h"

namespace {

struct NullOut : zonpel::FilesOut {
  size_t bytes = 0;
  void Write(std::string_view utf8) override { bytes += utf8.size(); }
  void Error(const std::string& line) override { bytes += line.size(); }
  void Progress(std::string_view utf8) override { bytes += utf8.size(); }
};

class NullFile : public zonpel::NewHostFile {
 public:
  zonpel::HostResult Write(const uint8_t*, size_t) override { return {}; }
  zonpel::HostResult Commit(const zonpel::LocalTime*, bool) override { return {}; }
};

// Every path is "out" and names below it; a name with a separator, or "." or "..", is a
// fault of the copy.
class CheckingHost : public zonpel::HostFiles {
 public:
  explicit CheckingHost(bool windows) : windows_(windows) {}
  char Separator() const override { return '/'; }
  std::string Refusal(const std::string&) override { return ""; }
  bool IsDirectory(const std::string& path) override { return path == "out"; }
  bool IsPlainDirectory(const std::string& path) override { return path == "out"; }
  zonpel::HostResult MakeDirectory(const std::string& path) override {
    Check(path);
    return path == "out" ? zonpel::HostResult{zonpel::HostWrite::Exists, 17} : zonpel::HostResult{};
  }
  zonpel::HostResult SetDirectoryTime(const std::string& path, const zonpel::LocalTime&) override {
    Check(path);
    return {};
  }
  std::unique_ptr<zonpel::NewHostFile> Create(const std::string& path,
                                              zonpel::HostResult& result) override {
    Check(path);
    result = {};
    return std::make_unique<NullFile>();
  }
  zonpel::HostResult WriteStandardOutput(const uint8_t*, size_t) override { return {}; }
  bool ErrorsAtTerminal() override { return true; }
  uint64_t NowMs() override { return now_ += 500; }
  std::string ErrorText(int) override { return "error"; }
  bool FoldsCase() const override { return windows_; }
  bool WindowsNames() const override { return windows_; }

 private:
  static void Check(const std::string& path) {
    if (path == "out") return;  // the folder itself, which the root is copied into
    if (path.compare(0, 4, "out/") != 0) abort();
    size_t from = 4;
    while (from <= path.size()) {
      size_t to = path.find('/', from);
      if (to == std::string::npos) to = path.size();
      const std::string name = path.substr(from, to - from);
      if (name.empty() || name == "." || name == ".." || name.find('\\') != std::string::npos) {
        abort();
      }
      from = to + 1;
    }
  }
  bool windows_;
  uint64_t now_ = 0;
};

uint32_t SectorSizeOf(const uint8_t* data, size_t size) {
  if (size < 13) return 512;
  uint32_t n = data[11] | (data[12] << 8);
  return n == 128 || n == 256 || n == 512 || n == 1024 || n == 2048 ? n : 512;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zonpel::ShiftJisCharset charset;
  NullOut out;
  zonpel::FilesRequest request;
  request.Drive = 0;
  request.All = true;
  {
    zonpel::testing::MemoryDos dos(data, size, SectorSizeOf(data, size));
    zonpel::RunList(dos, out, charset, request);
  }
  request.Copy = true;
  request.Paths = {"/"};
  request.Folder = "out";
  for (bool windows : {false, true}) {
    zonpel::testing::MemoryDos dos(data, size, SectorSizeOf(data, size));
    CheckingHost host(windows);
    zonpel::RunCopy(dos, out, charset, host, zonpel::NameEncoding::Utf8, request);
  }
  return 0;
}
