// The copy through fakes: a drive over a FAT image in memory, and host files in memory whose
// clock and failures the test sets, so that the progress line (at a terminal, after a
// second, gone at the end) and the host's failures (a write that fails in the middle of a
// file, a name taken while the file was written) are seen as they happen.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/host_files.h"
#include "core/text_stream.h"
#include "files/files_command.h"
#include "memory_dos.h"
#include "test_support.h"
#include "volume/name_text.h"

namespace zonpel {
namespace {

struct Host {
  std::map<std::string, std::string> files;  // committed, by path
  std::vector<std::string> directories;
  uint64_t now = 0, step = 0;   // the clock, and how far each look moves it
  size_t failAfter = SIZE_MAX;  // bytes written in all before a write fails
  bool takenAtCommit = false;   // a file of the name comes there meanwhile
  size_t written = 0;
  size_t open = 0;  // files being written
};

class FakeNewFile : public NewHostFile {
 public:
  FakeNewFile(Host& host, std::string path) : host_(host), path_(std::move(path)) { ++host_.open; }
  ~FakeNewFile() override { --host_.open; }
  HostResult Write(const uint8_t* bytes, size_t size) override {
    if (host_.written + size > host_.failAfter) return {HostWrite::Full, 28};
    host_.written += size;
    bytes_.append(reinterpret_cast<const char*>(bytes), size);
    return {};
  }
  HostResult Commit(const LocalTime*, bool) override {
    if (host_.takenAtCommit) return {HostWrite::Exists, 17};
    host_.files[path_] = bytes_;
    return {};
  }

 private:
  Host& host_;
  std::string path_, bytes_;
};

class FakeHostFiles : public HostFiles {
 public:
  explicit FakeHostFiles(Host& host) : host_(host) {}
  char Separator() const override { return '/'; }
  std::string Refusal(const std::string&) override { return ""; }
  bool IsDirectory(const std::string& path) override {
    return path == "out" || std::find(host_.directories.begin(), host_.directories.end(), path) !=
                                host_.directories.end();
  }
  bool IsPlainDirectory(const std::string& path) override { return IsDirectory(path); }
  HostResult MakeDirectory(const std::string& path) override {
    if (IsDirectory(path)) return {HostWrite::Exists, 17};
    host_.directories.push_back(path);
    return {};
  }
  HostResult SetDirectoryTime(const std::string&, const LocalTime&) override { return {}; }
  std::unique_ptr<NewHostFile> Create(const std::string& path, HostResult& result) override {
    if (host_.files.count(path) != 0) {
      result = {HostWrite::Exists, 17};
      return nullptr;
    }
    result = {};
    return std::make_unique<FakeNewFile>(host_, path);
  }
  HostResult WriteStandardOutput(const uint8_t*, size_t) override { return {}; }
  bool ErrorsAtTerminal() override { return true; }
  uint64_t NowMs() override { return host_.now += host_.step; }
  std::string ErrorText(int error) override { return "error " + std::to_string(error); }
  bool FoldsCase() const override { return false; }
  bool WindowsNames() const override { return false; }

 private:
  Host& host_;
};

struct Said : public FilesOut {
  std::string out, errors, progress, all;  // all: errors and progress in the order said
  void Write(std::string_view utf8) override { out += utf8; }
  void Error(const std::string& line) override {
    errors += line + "\n";
    all += "zonpel: " + line + "\n";
  }
  void Progress(std::string_view utf8) override {
    progress += utf8;
    all += utf8;
  }
};

int Copy(Host& host, Said& said, const std::vector<std::string>& paths) {
  static const std::vector<uint8_t> image =
      testing::ReadWholeFile(testing::FixturePath("map/map12.img"));
  testing::MemoryDos dos(image.data(), image.size(), 512);
  FakeHostFiles files(host);
  ShiftJisCharset charset;
  FilesRequest request;
  request.Copy = true;
  request.Drive = 0;
  request.Paths = paths;
  request.Folder = "out";
  return RunCopy(dos, said, charset, files, NameEncoding::Utf8, request);
}

TEST(CopyProgress, ShowsAfterASecondAtATerminalAndIsGoneAtTheEnd) {
  Host slow;
  slow.step = 400;  // every look at the clock 0.4 s later
  Said said;
  EXPECT_EQ(Copy(slow, said, {"/DOC", "/FRAG.TXT"}), 0);
  EXPECT_EQ(said.errors, "");
  // Drawn over itself with \r, and wiped with blanks at the end.
  EXPECT_NE(said.progress.find("\rcopying: 1 of 3 files, 3000 of 6084 bytes"), std::string::npos)
      << said.progress;
  EXPECT_NE(said.progress.find("\rcopying: 3 of 3 files, 6084 of 6084 bytes"), std::string::npos)
      << said.progress;
  const size_t last = said.progress.rfind('\r', said.progress.size() - 2);
  ASSERT_NE(last, std::string::npos);
  const std::string wipe = said.progress.substr(last);
  EXPECT_EQ(wipe, "\r" + std::string(wipe.size() - 2, ' ') + "\r");
  EXPECT_EQ(slow.files.size(), 3u);

  // A copy that takes less than a second shows none.
  Host fast;
  fast.step = 1;
  Said quiet;
  EXPECT_EQ(Copy(fast, quiet, {"/DOC", "/FRAG.TXT"}), 0);
  EXPECT_EQ(quiet.progress, "");
  EXPECT_EQ(fast.files.size(), 3u);
}

TEST(CopyProgress, ALineOnStandardErrorWipesTheProgressFirst) {
  Host slow;
  slow.step = 400;
  slow.files["out/THREE.TXT"] = "there";
  Said said;
  EXPECT_EQ(Copy(slow, said, {"/ONE.TXT", "/FRAG.TXT", "/THREE.TXT"}), 1);
  const size_t line = said.all.find("zonpel: A: /THREE.TXT: a file of that name");
  ASSERT_NE(line, std::string::npos) << said.all;
  // Right before the line: the progress wiped (a run of blanks between two \r).
  ASSERT_GE(line, 2u);
  EXPECT_EQ(said.all.substr(line - 2, 2), " \r") << said.all;
  EXPECT_EQ(slow.files["out/THREE.TXT"], "there");
}

TEST(CopyHost, AWriteThatFailsStopsTheCopyWithNoFileLeft) {
  Host full;
  full.failAfter = 1024 + 2048;  // ONE.TXT whole, FRAG.TXT (3072 bytes) in part
  Said said;
  EXPECT_EQ(Copy(full, said, {"/ONE.TXT", "/FRAG.TXT", "/THREE.TXT"}), 1);
  EXPECT_EQ(said.errors,
            "A: /FRAG.TXT: cannot be written: the host's disk is full; the copy stops, and no part "
            "of the file is left\n"
            "A: copied 1 files (1024 bytes); the copy stopped before its end\n");
  EXPECT_EQ(full.files.size(), 1u);
  EXPECT_EQ(full.files.count("out/ONE.TXT"), 1u);
  EXPECT_EQ(full.open, 0u);  // the half file was dropped, never committed
}

TEST(CopyHost, ANameTakenWhileTheFileWasWrittenIsLeftAsItIs) {
  Host race;
  race.takenAtCommit = true;
  Said said;
  EXPECT_EQ(Copy(race, said, {"/ONE.TXT"}), 1);
  EXPECT_EQ(said.errors,
            "A: /ONE.TXT: a file of that name is there already, and is left as it is\n"
            "A: copied 0 files (0 bytes); 1 skipped\n");
  EXPECT_TRUE(race.files.empty());
}

}  // namespace
}  // namespace zonpel
