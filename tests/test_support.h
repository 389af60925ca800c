// What several test files share: fixture paths, whole-file reads and writes, a scratch
// directory, child processes that cannot outlive a test, loop devices that are detached on
// every way out, terminal settings compared, the program's messages as bytes, and a
// readable first difference between two Shift_JIS texts.
#pragma once

#include <errno.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#ifdef _WIN32
#include <process.h>
#endif
#ifndef _WIN32  // the Windows build's tests have no children, loop devices or terminals here
#include <fcntl.h>
#include <iconv.h>
#include <linux/loop.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace zonpel::testing {

inline std::string SourcePath(const std::string& relative) {
  return std::string(ZONPEL_SOURCE_DIR) + "/" + relative;
}

inline std::string FixturePath(const std::string& name) {
  return SourcePath("tests/fixtures/" + name);
}

inline std::vector<uint8_t> ReadWholeFile(const std::string& path) {
  // In one read where the size is known: byte by byte, a fixture of megabytes takes seconds
  // under the sanitizers.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
  if (size >= 0 && in.seekg(0)) {
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), size);
    bytes.resize(static_cast<size_t>(in.gcount()));
    return bytes;
  }
  std::ifstream stream(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

inline std::string ReadFileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

inline void WriteFileText(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A fresh directory, removed with everything in it at the end of the test. When none can be
// made the constructor throws, which fails the test before anything is written (a path made
// from an empty name would put the test's files into /).
class ScratchDirectory {
 public:
  ScratchDirectory() {
    std::error_code error;
    std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error) throw std::runtime_error("no temporary directory: " + error.message());
#ifdef _WIN32
    static unsigned counter = 0;
    std::filesystem::path made;
    for (int attempt = 0; attempt < 100 && made.empty(); ++attempt) {
      std::filesystem::path p =
          base / ("zonpel-" + std::to_string(_getpid()) + "-" + std::to_string(++counter));
      if (std::filesystem::create_directory(p, error)) made = p;
    }
    if (made.empty()) throw std::runtime_error("cannot make a scratch directory");
    path_ = made.string();
#else
    std::string pattern = (base / "zonpel-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
      throw std::runtime_error("cannot make a scratch directory " + pattern + ": " +
                               std::strerror(errno));
    path_ = pattern;
#endif
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  std::string File(const std::string& name) const { return path_ + "/" + name; }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

#ifndef _WIN32
// The words as execve takes them: pointers into words, which must outlive them, and a null.
struct CStrings {
  explicit CStrings(const std::vector<std::string>& words) {
    for (const auto& w : words) ptrs.push_back(const_cast<char*>(w.c_str()));
    ptrs.push_back(nullptr);
  }
  std::vector<char*> ptrs;
};

// Makes args and env those of a run of the built zonpel program: the program first, and
// LC_ALL=C at the end of the environment.
inline void ForZonpel(std::vector<std::string>& args, std::vector<std::string>& env) {
  args.insert(args.begin(), ZONPEL_BINARY);
  for (const std::string& var : env) {
    if (var.rfind("LC_ALL=", 0) == 0) return;  // the test's own locale
  }
  env.push_back("LC_ALL=C");
}

// A forked child that cannot outlive the test: the destructor kills it (and the process
// group it leads, if any) and reaps it, whatever way the test leaves.
class ChildProcess {
 public:
  ChildProcess() = default;
  explicit ChildProcess(pid_t pid) : pid_(pid) {}
  ~ChildProcess() { Kill(); }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  void Adopt(pid_t pid) {
    Kill();
    pid_ = pid;
    reaped_ = false;
  }
  pid_t Pid() const { return pid_; }
  bool Running() const { return pid_ > 0 && !reaped_; }

  // Waits up to ms for the child to end; returns whether it did, its wait status in status.
  bool Wait(int ms, int* status = nullptr) {
    if (!Running()) return false;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      int s = 0;
      pid_t done = waitpid(pid_, &s, WNOHANG);
      if (done == pid_ || (done < 0 && errno != EINTR)) {
        reaped_ = true;
        status_ = s;
        if (status != nullptr) *status = s;
        return done == pid_;
      }
      if (std::chrono::steady_clock::now() >= end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  // SIGKILL to the child and its group, then reaps it.
  void Kill() {
    if (!Running()) return;
    if (getpgid(pid_) == pid_) kill(-pid_, SIGKILL);
    kill(pid_, SIGKILL);
    while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
    reaped_ = true;
  }

 private:
  pid_t pid_ = -1;
  bool reaped_ = false;
  int status_ = 0;
};

// Reads fd to its end, for at most ms; returns what came.
inline std::string ReadToEnd(int fd, int ms = 10000) {
  std::string got;
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    end - std::chrono::steady_clock::now())
                    .count();
    if (left <= 0) {
      ADD_FAILURE() << "no end of input within " << ms << " ms";
      return got;
    }
    pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    char buf[8192];
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return got;
    got.append(buf, static_cast<size_t>(n));
  }
}

// A read-only loop device over a file for as long as the object lives. It is set to clear
// itself when its last descriptor closes, and the object holds one, so the device goes away
// even when the test process is killed. Path() is empty when no loop device can be set up.
class LoopDevice {
 public:
  LoopDevice(const std::string& file, int sectorSize) {
    int control = open("/dev/loop-control", O_RDWR | O_CLOEXEC);
    int backing = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    for (int attempt = 0; control >= 0 && backing >= 0 && attempt < 8 && fd_ < 0; ++attempt) {
      int n = ioctl(control, LOOP_CTL_GET_FREE);
      if (n < 0) break;
      std::string path = "/dev/loop" + std::to_string(n);
      int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) break;
      loop_config config = {};
      config.fd = static_cast<uint32_t>(backing);
      config.block_size = static_cast<uint32_t>(sectorSize);
      config.info.lo_flags = LO_FLAGS_READ_ONLY | LO_FLAGS_AUTOCLEAR;
      if (ioctl(fd, LOOP_CONFIGURE, &config) == 0) {
        fd_ = fd;
        path_ = path;
      } else {
        close(fd);  // taken by someone else in between: try the next free one
      }
    }
    if (backing >= 0) close(backing);
    if (control >= 0) close(control);
  }
  ~LoopDevice() {
    if (fd_ < 0) return;
    ioctl(fd_, LOOP_CLR_FD, 0);
    close(fd_);
  }
  LoopDevice(const LoopDevice&) = delete;
  LoopDevice& operator=(const LoopDevice&) = delete;

  const std::string& Path() const { return path_; }

 private:
  int fd_ = -1;
  std::string path_;
};

#endif  // _WIN32

// What a buffer holds where a read must not have written.
inline constexpr uint8_t kUntouched = '?';

// Little-endian fields of crafted images.
inline void Put16(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  bytes[at] = static_cast<uint8_t>(value);
  bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}
inline void Put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Every "\n" of text as the text streams write it: CR LF.
inline std::string CrLf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

inline size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

#ifndef _WIN32
inline bool SameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
         cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}
#endif

// The program's messages on standard output, as bytes.
// 出力ファイルが作れません｡\r\n
inline const std::string kCannotCreateBytes =
    "\x8F\x6F\x97\xCD\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xAA\x8D\xEC\x82\xEA\x82\xDC\x82\xB9"
    "\x82\xF1\xA1\r\n";
// \r\n このドライブ(ディスク)はダンプできません。\r\n
inline const std::string kCannotDumpBytes =
    "\r\n \x82\xB1\x82\xCC\x83\x68\x83\x89\x83\x43\x83\x75(\x83\x66\x83\x42\x83\x58\x83\x4E)"
    "\x82\xCD\x83\x5F\x83\x93\x83\x76\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\x81\x42\r\n";

// The banner and the usage lines, as the console receives them (each "\n" as CR LF).
inline const std::string kUsageBytes =
    // \r\nＤｉｓｋ Ｄｕｍｐ  ぞんぺる  Ｖｅｒ １.２\tＢｙ Ｋｅｌｖａｒｏ (Quendrel)\r\n\r\n
    "\r\n\x82\x63\x82\x89\x82\x93\x82\x8B \x82\x63\x82\x95\x82\x8D\x82\x90  \x82\xBC\x82\xF1"
    "\x82\xD8\x82\xE9  \x82\x75\x82\x85\x82\x92 \x82\x50.\x82\x51\t\x82\x61\x82\x99 \x82\x6A"
    "\x82\x85\x82\x8C\x82\x96\x82\x81\x82\x92\x82\x8F (Quendrel)\r\n\r\n"
    // \r\n  ＺＯＮＰＥＬ ドライブ名 [オプション]\r\n\r\n\tオプション\r\n
    "\r\n  \x82\x79\x82\x6E\x82\x6D\x82\x6F\x82\x64\x82\x6B \x83\x68\x83\x89\x83\x43\x83\x75"
    "\x96\xBC [\x83\x49\x83\x76\x83\x56\x83\x87\x83\x93]\r\n\r\n\t\x83\x49\x83\x76\x83\x56\x83"
    "\x87\x83\x93\r\n"
    // \t  −Ｐ      ・・・一画面ずつ表示\r\n
    "\t  \x81\x7C\x82\x6F      \x81\x45\x81\x45\x81\x45\x88\xEA\x89\xE6\x96\xCA\x82\xB8\x82"
    "\xC2\x95\x5C\x8E\xA6\r\n"
    // \t  −Ｂ16進数・・・開始セクタ番号\r\n
    "\t  \x81\x7C\x82\x61"
    "16\x90\x69\x90\x94\x81\x45\x81\x45\x81\x45\x8A\x4A\x8E\x6E\x83\x5A\x83\x4E\x83\x5E\x94\xD4"
    "\x8D\x86\r\n"
    // \t  −Ｅ16進数・・・終了セクタ番号\r\n
    "\t  \x81\x7C\x82\x64"
    "16\x90\x69\x90\x94\x81\x45\x81\x45\x81\x45\x8F\x49\x97\xB9\x83\x5A\x83\x4E\x83\x5E\x94\xD4"
    "\x8D\x86\r\n"
    // \t  −Ｌ16進数・・・表示セクタ数\r\n
    "\t  \x81\x7C\x82\x6B"
    "16\x90\x69\x90\x94\x81\x45\x81\x45\x81\x45\x95\x5C\x8E\xA6\x83\x5A\x83\x4E\x83\x5E\x90\x94"
    "\r\n"
    // \t  −Ｃ      ・・・文字のみ表示\r\n
    "\t  \x81\x7C\x82\x62      \x81\x45\x81\x45\x81\x45\x95\xB6\x8E\x9A\x82\xCC\x82\xDD\x95"
    "\x5C\x8E\xA6\r\n"
    // \t  −０      ・・・アスキ−文字表示\r\n
    "\t  \x81\x7C\x82\x4F      \x81\x45\x81\x45\x81\x45\x83\x41\x83\x58\x83\x4C\x81\x7C\x95"
    "\xB6\x8E\x9A\x95\x5C\x8E\xA6\r\n"
    // \t  −１      ・・・シフトＪＩＳコードで表示\r\n
    "\t  \x81\x7C\x82\x50      \x81\x45\x81\x45\x81\x45\x83\x56\x83\x74\x83\x67\x82\x69\x82"
    "\x68\x82\x72\x83\x52\x81\x5B\x83\x68\x82\xC5\x95\x5C\x8E\xA6\r\n"
    // \t  −２      ・・・ＪＩＳコードで表示\r\n
    "\t  \x81\x7C\x82\x51      \x81\x45\x81\x45\x81\x45\x82\x69\x82\x68\x82\x72\x83\x52\x81"
    "\x5B\x83\x68\x82\xC5\x95\x5C\x8E\xA6\r\n"
    // \t  −ＦFile名・・・ファイルに出力\r\n
    "\t  \x81\x7C\x82\x65"
    "File\x96\xBC\x81\x45\x81\x45\x81\x45\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xC9\x8F\x6F\x97"
    "\xCD\r\n"
    // \t  −Ｄ      ・・・ディスク状況表示\r\n
    "\t  \x81\x7C\x82\x63      \x81\x45\x81\x45\x81\x45\x83\x66\x83\x42\x83\x58\x83\x4E\x8F"
    "\xF3\x8B\xB5\x95\x5C\x8E\xA6\r\n"
    // \t  −Ｇ      ・・・強引にダンプ表示\r\n
    "\t  \x81\x7C\x82\x66      \x81\x45\x81\x45\x81\x45\x8B\xAD\x88\xF8\x82\xC9\x83\x5F\x83"
    "\x93\x83\x76\x95\x5C\x8E\xA6\r\n";

// 検査中  セクタ (the text before the number of a progress line)
inline const std::string kCheckingBytes = "\x8C\x9F\x8D\xB8\x92\x86  \x83\x5A\x83\x4E\x83\x5E";

// 検査中  セクタ%6u\r
inline std::string ProgressLine(unsigned sector) {
  char number[16];
  std::snprintf(number, sizeof number, "%6u\r", sector);
  return kCheckingBytes + number;
}

// One line of Shift_JIS text as UTF-8 for a failure message: bytes that are no character and
// every control byte (CR included) shown as \xNN.
inline std::string ShiftJisLineForHumans(const std::string& line) {
#ifdef _WIN32  // no converter here: every byte above ASCII shows as \xNN
  using iconv_t = void*;
  iconv_t cd = reinterpret_cast<iconv_t>(-1);
  auto iconv = [](iconv_t, char**, size_t*, char**, size_t*) { return size_t{0}; };
  auto iconv_close = [](iconv_t) {};
#else
  iconv_t cd = iconv_open("UTF-8", "CP932");
#endif
  std::string out;
  for (size_t i = 0; i < line.size();) {
    auto b = static_cast<uint8_t>(line[i]);
    if (b >= 0x20 && b < 0x7F) {
      out += line[i++];
      continue;
    }
    size_t take = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC) ? 2 : 1;
    char converted[8];
    char* in = const_cast<char*>(line.data() + i);
    size_t inLeft = std::min(take, line.size() - i);
    char* to = converted;
    size_t toLeft = sizeof converted;
    bool ok = b >= 0x80 && cd != reinterpret_cast<iconv_t>(-1) && inLeft == take &&
              iconv(cd, &in, &inLeft, &to, &toLeft) != static_cast<size_t>(-1) && inLeft == 0;
    if (ok) {
      out.append(converted, sizeof converted - toLeft);
      i += take;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", b);
      out += hex;
      ++i;
    }
  }
  if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  return out;
}

// Where two Shift_JIS texts first differ, by line: its number and both lines readable;
// empty when they are the same.
inline std::string FirstDifference(const std::string& actual, const std::string& expected) {
  if (actual == expected) return "";
  size_t start = 0, line = 1;
  for (;;) {
    size_t endA = actual.find('\n', start), endE = expected.find('\n', start);
    std::string a = actual.substr(start, endA == std::string::npos ? endA : endA + 1 - start);
    std::string e = expected.substr(start, endE == std::string::npos ? endE : endE + 1 - start);
    if (a != e || endA == std::string::npos || endE == std::string::npos) {
      auto show = [](const std::string& text, size_t from, const std::string& l) {
        return from >= text.size() && l.empty() ? std::string("(the text ends)")
                                                : "\"" + ShiftJisLineForHumans(l) + "\"";
      };
      return "first difference in line " + std::to_string(line) + " (of " +
             std::to_string(Count(actual, "\n") + 1) + " actual, " +
             std::to_string(Count(expected, "\n") + 1) +
             " expected)\n  actual:   " + show(actual, start, a) +
             "\n  expected: " + show(expected, start, e);
    }
    start = endA + 1;
    ++line;
  }
}

}  // namespace zonpel::testing
