// zonpel at a real terminal: the program runs under a pseudo-terminal, and the test reads
// what the terminal receives and types keys as a person would.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

#include "test_support.h"

namespace zonpel {
namespace {

using Env = std::vector<std::pair<std::string, std::string>>;

const std::string kFloppy = testing::FixturePath("floppy144.img");

using testing::ChildProcess;
using testing::Count;
using testing::CrLf;
using testing::CStrings;
using testing::SameSettings;

// The environment of a run: ours without any ZONPEL_, locale or NO_COLOR variable, nor any
// that env sets, then env.
std::vector<std::string> ChildEnvironment(const Env& env) {
  std::vector<std::string> out;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string v = *e;
    if (v.rfind("ZONPEL_", 0) == 0 || v.rfind("LC_", 0) == 0 || v.rfind("LANG", 0) == 0 ||
        v.rfind("NO_COLOR=", 0) == 0) {
      continue;
    }
    bool set = false;
    for (const auto& [name, value] : env) set = set || v.rfind(name + "=", 0) == 0;
    if (set) continue;
    out.push_back(v);
  }
  for (const auto& [name, value] : env) out.push_back(name + "=" + value);
  return out;
}

// One run of zonpel under a pseudo-terminal of 80 by 25 in the usual cooked mode, except that
// output post-processing is off, so the test sees the program's bytes as written.
class TerminalRun {
 public:
  // Keys in typeAhead are typed, and taken in by the terminal, before the program starts.
  TerminalRun(std::vector<std::string> args, const Env& env, void (*tweak)(termios&) = nullptr,
              const std::string& typeAhead = "") {
    args.insert(args.begin(), ZONPEL_BINARY);
    std::vector<std::string> envWords = ChildEnvironment(env);
    CStrings argv(args), envp(envWords);
    int probeMaster, probeSlave;
    termios settings;
    openpty(&probeMaster, &probeSlave, nullptr, nullptr, nullptr);
    tcgetattr(probeSlave, &settings);
    close(probeMaster);
    close(probeSlave);
    settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    if (tweak != nullptr) tweak(settings);
    winsize size = {25, 80, 0, 0};
    int start[2];
    EXPECT_EQ(pipe(start), 0);
    pid_ = forkpty(&master_, nullptr, &settings, &size);
    if (pid_ == 0) {
      char go;
      close(start[1]);
      if (read(start[0], &go, 1) != 1) _exit(127);
      close(start[0]);
      execve(argv.ptrs[0], argv.ptrs.data(), envp.ptrs.data());
      _exit(127);
    }
    EXPECT_GT(pid_, 0);
    close(start[0]);
    tcgetattr(master_, &before_);
    if (!typeAhead.empty()) {
      Type(typeAhead);
      // The echo shows that the terminal holds the keys in its input queue.
      EXPECT_TRUE(ReadUntil(typeAhead)) << text;
    }
    EXPECT_EQ(write(start[1], "g", 1), 1);
    close(start[1]);
  }

  ~TerminalRun() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }

  // Collects what the terminal receives until text holds needle at least times times, or the
  // time is up; returns whether it came.
  bool ReadUntil(const std::string& needle, size_t times = 1, int ms = 20000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (Count(text, needle) < times) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                      end - std::chrono::steady_clock::now())
                      .count();
      if (left <= 0 || !ReadSome(static_cast<int>(left))) return false;
    }
    return true;
  }

  // Collects whatever arrives within ms; returns how many bytes came.
  size_t ReadFor(int ms) {
    size_t had = text.size();
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                      end - std::chrono::steady_clock::now())
                      .count();
      if (left <= 0 || !ReadSome(static_cast<int>(left))) break;
    }
    return text.size() - had;
  }

  void Type(const std::string& keys) {
    ASSERT_EQ(write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }

  // Reads to the end of the output and returns the exit status (-1: no normal exit in time).
  int Wait(int ms = 20000) {
    if (pid_ <= 0) return -1;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    int status = 0;
    for (;;) {
      // The data stays readable after the program ends; EIO follows once it is all read.
      bool more = ReadSome(50);
      pid_t done = exited_ ? pid_ : waitpid(pid_, &status, WNOHANG);
      if (done == pid_ && !exited_) {
        exited_ = true;
        exitStatus_ = status;
      }
      if (exited_ && !more) break;
      if (std::chrono::steady_clock::now() > end) return -1;
    }
    return WIFEXITED(exitStatus_) ? WEXITSTATUS(exitStatus_) : -1;
  }

  // Waits until the program has put the terminal into its key mode (the prompt is shown
  // before that, and a key typed in between would count as typed ahead).
  bool WaitForKeyMode(int ms = 20000) {
    for (int waited = 0; waited < ms; waited += 10) {
      if ((Settings().c_lflag & ICANON) == 0) return true;
      ReadSome(10);
    }
    return false;
  }

  termios Settings() const {
    termios now = {};
    tcgetattr(master_, &now);
    return now;
  }

  pid_t Pid() const { return pid_; }
  // The signal that ended the program, once Wait has seen it end; 0 when it exited.
  int EndingSignal() const {
    return exited_ && WIFSIGNALED(exitStatus_) ? WTERMSIG(exitStatus_) : 0;
  }

  // What stands in the terminal's input queue, read without waiting: the keys that the
  // shell would get next. (The queue is switched to raw reads for this.)
  std::string LeftInInput() const {
    int slave = open(ptsname(master_), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (slave < 0) return "(no terminal)";
    termios raw = {};
    tcgetattr(slave, &raw);
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    tcsetattr(slave, TCSANOW, &raw);
    std::string left;
    char buf[256];
    for (ssize_t n; (n = read(slave, buf, sizeof buf)) > 0;)
      left.append(buf, static_cast<size_t>(n));
    close(slave);
    return left;
  }
  const termios& SettingsAtStart() const { return before_; }

  std::string text;  // everything the terminal received so far

 private:
  bool ReadSome(int ms) {
    pollfd p = {master_, POLLIN, 0};
    if (poll(&p, 1, ms) <= 0) return false;
    char buf[8192];
    ssize_t n = read(master_, buf, sizeof buf);
    if (n <= 0) return false;
    text.append(buf, static_cast<size_t>(n));
    return true;
  }

  pid_t pid_ = -1;
  int master_ = -1;
  bool exited_ = false;
  int exitStatus_ = 0;
  termios before_ = {};
};

// The usage as a UTF-8 terminal shows it. The options' minus sign (0x81 0x7C) shows as the
// fullwidth hyphen-minus, two columns wide like its two bytes.
const std::string kUsageUtf8 = CrLf(
    "\nＤｉｓｋ Ｄｕｍｐ  ぞんぺる  Ｖｅｒ １.２\tＢｙ Ｋｅｌｖａｒｏ (Quendrel)\n\n"
    "\n  ＺＯＮＰＥＬ ドライブ名 [オプション]\n\n\tオプション\n"
    "\t  －Ｐ      ・・・一画面ずつ表示\n"
    "\t  －Ｂ16進数・・・開始セクタ番号\n"
    "\t  －Ｅ16進数・・・終了セクタ番号\n"
    "\t  －Ｌ16進数・・・表示セクタ数\n"
    "\t  －Ｃ      ・・・文字のみ表示\n"
    "\t  －０      ・・・アスキ－文字表示\n"
    "\t  －１      ・・・シフトＪＩＳコードで表示\n"
    "\t  －２      ・・・ＪＩＳコードで表示\n"
    "\t  －ＦFile名・・・ファイルに出力\n"
    "\t  －Ｄ      ・・・ディスク状況表示\n"
    "\t  －Ｇ      ・・・強引にダンプ表示\n");

// The same, as the program's own Shift_JIS bytes (the start of the banner is enough to tell).
const std::string kBannerSjisStart =
    "\r\n\x82\x63\x82\x89\x82\x93\x82\x8B \x82\x63";  // Ｄｉｓｋ Ｄ

TEST(TerminalPty, UsageReadsInUtf8WhenTheTerminalAndLocaleAskForIt) {
  struct Case {
    const char* what;
    Env env;
    bool utf8;
  };
  const Case cases[] = {
      {"UTF-8 locale, no setting", {{"LC_ALL", "C.UTF-8"}}, true},
      {"C locale, utf8 setting", {{"LC_ALL", "C"}, {"ZONPEL_CONSOLE", "utf8"}}, true},
      {"UTF-8 locale, sjis setting", {{"LC_ALL", "C.UTF-8"}, {"ZONPEL_CONSOLE", "sjis"}}, false},
      // The C/POSIX locale, as on a fresh machine: a terminal today is almost always UTF-8.
      {"C locale, no setting", {{"LC_ALL", "C"}}, true},
      {"no locale variable at all", {}, true},
      {"LANG alone", {{"LANG", "C.UTF-8"}}, true},
      {"a UTF-8 locale that is not installed", {{"LANG", "xx_YY.utf8@zz"}}, true},
      {"another locale that is not installed", {{"LANG", "xx_YY.EUC-JP"}}, false},
      {"a locale without a codeset, not installed", {{"LANG", "xx_YY"}}, false},
      {"the POSIX locale", {{"LC_ALL", "POSIX"}}, true},
      {"a Shift_JIS locale", {{"LANG", "xx_YY.SJIS"}}, false},
      {"LC_CTYPE alone", {{"LC_CTYPE", "C.UTF-8"}}, true},
      {"LC_CTYPE over LANG", {{"LANG", "C"}, {"LC_CTYPE", "C.UTF-8"}}, true},
      {"LC_ALL over LC_CTYPE", {{"LC_ALL", "xx_YY"}, {"LC_CTYPE", "C.UTF-8"}}, false},
      {"an empty LC_ALL counts as unset", {{"LC_ALL", ""}, {"LC_CTYPE", "C.UTF-8"}}, true},
      {"LC_CTYPE not installed, over LANG", {{"LANG", "C"}, {"LC_CTYPE", "xx_YY.UTF-8"}}, true},
      {"LC_ALL not installed, over LC_CTYPE",
       {{"LC_CTYPE", "C.UTF-8"}, {"LC_ALL", "xx_YY.ISO-8859-1"}},
       false},
      // A value of ZONPEL_CONSOLE that is neither sjis nor utf8 decides nothing.
      {"unknown setting, UTF-8 locale", {{"LC_ALL", "C.UTF-8"}, {"ZONPEL_CONSOLE", "SJIS"}}, true},
      {"unknown setting, Latin-1 locale",
       {{"LC_ALL", "xx_YY.ISO-8859-1"}, {"ZONPEL_CONSOLE", "UTF8"}},
       false},
  };
  // Standard error's hint, plain ASCII in every encoding, comes first.
  const std::string hint =
      "zonpel: no drive given: expected a drive letter, as in zonpel A:; see zonpel --help\n";
  for (const auto& c : cases) {
    TerminalRun run({}, c.env);
    EXPECT_EQ(run.Wait(), 1) << c.what;
    ASSERT_EQ(run.text.rfind(hint, 0), 0u) << c.what << ": " << run.text;
    const std::string usage = run.text.substr(hint.size());
    if (c.utf8) {
      EXPECT_EQ(usage, kUsageUtf8) << c.what;
    } else {
      EXPECT_EQ(usage.rfind(kBannerSjisStart, 0), 0u) << c.what;
    }
  }
}

const Env kFloppyUtf8 = {{"ZONPEL_DRIVE_A", kFloppy}, {"LC_ALL", "C.UTF-8"}};

// At a terminal with no locale at all (a fresh machine, a container): zonpel's own text in
// UTF-8 with LF line ends, and a file given as the drive gets its hint on standard error
// before the refusal, which reads in UTF-8 too.
TEST(TerminalPty, OwnTextAndHintsReadInUtf8WithNoLocaleSet) {
  TerminalRun help({"--help"}, {});
  EXPECT_EQ(help.Wait(), 0);
  EXPECT_EQ(help.text.rfind("Usage: zonpel DRIVE [OPTION]...\n", 0), 0u) << help.text;
  EXPECT_NE(
      help.text.find("  -P        one screen page at a time, any key goes on  一画面ずつ表示\n"),
      std::string::npos)
      << help.text;
  EXPECT_EQ(help.text.find('\r'), std::string::npos);

  TerminalRun file({kFloppy}, {});
  EXPECT_EQ(file.Wait(), 1);
  EXPECT_EQ(file.text, "zonpel: " + kFloppy + " is a file, not a drive; name the file in " +
                           "ZONPEL_DRIVE_A: ZONPEL_DRIVE_A=" + kFloppy + " zonpel A:\n" +
                           CrLf("\n このドライブ(ディスク)はダンプできません。\n"));
}

TEST(TerminalPty, PageModeShowsOnePagePerKeyAndDropsTypeAhead) {
  // Typed before the program starts: the cooked terminal echoes the keys as it takes them.
  TerminalRun run({"A:", "-P"}, kFloppyUtf8, nullptr, "abc");
  ASSERT_NE(run.text.find("abc"), std::string::npos) << run.text;
  ASSERT_TRUE(run.ReadUntil("--- More ---")) << run.text;
  EXPECT_NE(run.text.find(CrLf("\n\nドライブ名 :A セクタ番号 :0000／0B1F  ページ :1／2\n"
                               " +----+   +-----------------------------------------------+  +")),
            std::string::npos)
      << run.text;
  EXPECT_NE(run.text.find(CrLf(" 000000   EB 3C 90 ")), std::string::npos);
  // Nothing more until a key; the keys typed ahead do not count.
  EXPECT_EQ(run.ReadFor(500), 0u) << run.text;
  ASSERT_TRUE(run.WaitForKeyMode());
  termios waiting = run.Settings();
  EXPECT_EQ(waiting.c_lflag & (ICANON | ECHO), 0u);
  EXPECT_NE(waiting.c_lflag & ISIG, 0u);

  run.Type("x");
  ASSERT_TRUE(run.ReadUntil("--- More ---", 2)) << run.text;
  EXPECT_EQ(run.ReadFor(300), 0u);
  EXPECT_EQ(Count(run.text, "ページ :"), 2u);
  size_t second = run.text.find("ドライブ名 :A セクタ番号 :0000／0B1F  ページ :2／2");
  ASSERT_NE(second, std::string::npos);
  EXPECT_NE(run.text.find(" 000100   ", second), std::string::npos);
  // The key was not echoed: between the prompt and the next header only line ends stand.
  size_t prompt = run.text.find("  --- More ---");
  EXPECT_EQ(run.text.substr(prompt, second - prompt), "  --- More ---\r\n\r\n");
  EXPECT_TRUE(run.text.ends_with(CrLf("\n\n\n\n\n  --- More ---")));
  ASSERT_TRUE(run.WaitForKeyMode());
  run.Type("\x03");
  size_t shown = run.text.size();
  EXPECT_EQ(run.Wait(), 1);
  EXPECT_EQ(run.text.size(), shown);  // nothing printed after Ctrl-C
}

TEST(TerminalPty, CtrlCAtThePromptEndsWithStatus1AndTheSettingsAsFound) {
  // Also a terminal with unusual settings of its own, so that a restore to "some cooked
  // mode" would not pass for a restore to what was found.
  auto usual = [](termios&) {};
  auto unusual = [](termios& t) {
    t.c_lflag &= ~static_cast<tcflag_t>(ECHOCTL | IEXTEN);
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL);
    t.c_cc[VERASE] = 0x08;
    t.c_cc[VMIN] = 3;
  };
  for (void (*tweak)(termios&) : {+usual, +unusual}) {
    TerminalRun run({"A:", "-P", "-C"}, kFloppyUtf8, tweak);
    ASSERT_TRUE(run.ReadUntil("--- More ---")) << run.text;
    ASSERT_TRUE(run.WaitForKeyMode());
    run.Type("\x03");
    EXPECT_EQ(run.Wait(), 1);
    EXPECT_TRUE(SameSettings(run.SettingsAtStart(), run.Settings()));
  }
}

TEST(TerminalPty, PageModeIntoAFileShowsOnlyThePromptsAndCtrlCKeepsTheFile) {
  zonpel::testing::ScratchDirectory dir;
  std::string file = dir.File("OUT.TXT");
  TerminalRun run({"A:", "-P", "-F" + file}, kFloppyUtf8);
  ASSERT_TRUE(run.ReadUntil("--- More ---")) << run.text;
  ASSERT_TRUE(run.WaitForKeyMode());
  EXPECT_EQ(run.ReadFor(200), 0u);
  // The headers and dump lines went to the file; the console has the four blank lines of
  // the page and the prompt.
  EXPECT_EQ(run.text, CrLf("\n\n\n\n\n  --- More ---"));
  run.Type("\x03");
  EXPECT_EQ(run.Wait(), 1);
  EXPECT_EQ(access(file.c_str(), F_OK), 0);
}

TEST(TerminalPty, CtrlCDuringALongDumpEndsWithStatus1) {
  TerminalRun run({"A:", "-C"}, kFloppyUtf8);
  // The test reads nothing for a while, so the program soon blocks on its output.
  ASSERT_TRUE(run.ReadUntil("ドライブ名 :A")) << run.text;
  run.Type("\x03");
  EXPECT_EQ(run.Wait(), 1);
  EXPECT_TRUE(SameSettings(run.SettingsAtStart(), run.Settings()));
}

TEST(TerminalPty, StatusSummaryReadsInUtf8) {
  TerminalRun run({"A:", "-D"}, kFloppyUtf8);
  EXPECT_EQ(run.Wait(), 0);
  EXPECT_EQ(run.text,
            CrLf("\n\n"
                 "\nＤｉｓｋ Ｄｕｍｐ  ぞんぺる  Ｖｅｒ １.２\tＢｙ Ｋｅｌｖａｒｏ (Quendrel)\n\n"
                 "\n  ＤＩＳＫ  ＤＡＴＡ      ＤＲＩＶＥ:Ａ\n\n"
                 "  ＳＥＣＴＥＲ  ／  ＤＲＩＶＥ   ：     2847 （0x0B1F）\n"
                 "  ＢＹＴＥ      ／  ＳＥＣＴＥＲ ：      512 （0x0200）\n\n"
                 "  ＢＹＴＥ      ／  ＤＲＩＶＥ   ：  1457664 （1.4ＭＢ）\n"));
}

// Four 512-byte sectors with no boot sector: every byte value, terminal control sequences
// (7-bit and 8-bit), Shift_JIS lead bytes at line ends and before control bytes, and noise.
std::string CraftedImage() {
  std::string image;
  for (int i = 0; i < 512; ++i) image += static_cast<char>(i & 0xFF);
  std::string seqs =
      "\x1B[2J\x1B[H\x1B]0;owned\x07\x9B"
      "31m\x9B?1049h\x1B(0\x0E\x0F\x1B$B$\"\x1B(B\x90\x9D"
      "\x1BP+q\x1B\\\x8D\x8E\x9C\x7F\r\n\b\t\f\v";
  while (image.size() < 1024) image += seqs;
  image.resize(1024);
  for (int line = 0; line < 32; ++line) {  // a lead byte at the end of every line
    std::string l = "ABCDEFGHIJKLMN\x82";
    l += static_cast<char>(line % 2 ? 0x9B : 0x82);
    image += l;
  }
  uint32_t x = 12345;
  while (image.size() < 2048) {
    x = x * 1103515245u + 12345u;
    image += static_cast<char>((x >> 16) & 0xFF);
  }
  return image;
}

// Decodes UTF-8 and returns the first code point that a terminal would act on (a C0 control
// other than CR LF, DEL, a C1 control), or an invalid sequence, as a description; "" if none.
std::string FirstControl(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    auto b = static_cast<uint8_t>(text[i]);
    uint32_t cp;
    size_t len;
    if (b < 0x80) {
      cp = b, len = 1;
    } else if (b >= 0xC2 && b <= 0xDF) {
      cp = b & 0x1Fu, len = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
      cp = b & 0x0Fu, len = 3;
    } else if (b >= 0xF0 && b <= 0xF4) {
      cp = b & 0x07u, len = 4;
    } else {
      return "invalid byte at " + std::to_string(i);
    }
    if (i + len > text.size()) return "cut sequence at " + std::to_string(i);
    for (size_t k = 1; k < len; ++k) {
      auto c = static_cast<uint8_t>(text[i + k]);
      if ((c & 0xC0) != 0x80) return "invalid sequence at " + std::to_string(i);
      cp = (cp << 6) | (c & 0x3Fu);
    }
    bool crlf = cp == '\r' && i + 1 < text.size() && text[i + 1] == '\n';
    bool lf = cp == '\n' && i > 0 && text[i - 1] == '\r';
    if ((cp < 0x20 && !crlf && !lf) || (cp >= 0x7F && cp <= 0x9F))
      return "control " + std::to_string(cp) + " at " + std::to_string(i);
    i += len;
  }
  return "";
}

TEST(TerminalPty, ImageBytesNeverReachTheTerminalAsControls) {
  zonpel::testing::ScratchDirectory dir;
  std::string path = dir.File("crafted.img");
  std::ofstream(path, std::ios::binary) << CraftedImage();
  const std::vector<std::string> filters[] = {{"-0"}, {"-O"},       {"-1"},      {"-2"},
                                              {"-C"}, {"-C", "-0"}, {"-C", "-2"}};
  for (const auto& filter : filters) {
    std::vector<std::string> args = {"A:", "-G"};
    args.insert(args.end(), filter.begin(), filter.end());
    TerminalRun run(
        args, {{"ZONPEL_DRIVE_A", path}, {"ZONPEL_SECTOR_SIZE_A", "512"}, {"LC_ALL", "C.UTF-8"}});
    EXPECT_EQ(run.Wait(), 0) << filter[0];
    EXPECT_EQ(Count(run.text, "ドライブ名 :A"), 1u) << filter[0];
    // The line on standard error that the dump stops after the fourth sector shares the
    // terminal; it is zonpel's own, a plain Unix line.
    const std::string stop =
        "zonpel: A: the dump stops at sector 0004: past the end of the image\n";
    size_t at = run.text.find(stop);
    ASSERT_NE(at, std::string::npos) << filter[0];
    std::string shown = run.text;
    shown.erase(at, stop.size());
    EXPECT_EQ(FirstControl(shown), "") << filter[0];
    // All four sectors were dumped: 128 lines of 16 bytes, or 32 lines of 64.
    EXPECT_NE(run.text.find(filter[0] == "-C" ? " 0007C0 " : " 0007F0 "), std::string::npos)
        << filter[0];
  }
}

TEST(TerminalPty, ProbeProgressLinesOverwriteEachOther) {
  zonpel::testing::ScratchDirectory dir;
  std::string path = dir.File("crafted.img");
  std::ofstream(path, std::ios::binary) << CraftedImage();
  TerminalRun run(
      {"A:", "-G", "-D"},
      {{"ZONPEL_DRIVE_A", path}, {"ZONPEL_SECTOR_SIZE_A", "512"}, {"LC_ALL", "C.UTF-8"}});
  EXPECT_EQ(run.Wait(), 0);
  size_t first = run.text.find("検査中  セクタ");
  size_t last = run.text.rfind("検査中  セクタ");
  ASSERT_NE(first, std::string::npos) << run.text;
  EXPECT_LT(first, last);
  size_t end = run.text.find('\r', last);
  ASSERT_NE(end, std::string::npos);
  std::string progress = run.text.substr(first, end + 1 - first);
  EXPECT_EQ(progress.find('\n'), std::string::npos) << progress;
  EXPECT_EQ(Count(progress, "\r"), Count(progress, "検査中  セクタ"));
}

// With standard output a pipe the program's own bytes pass exactly, whatever the locale.
TEST(TerminalPty, PipeGetsTheExactBytes) {
  struct Case {
    Env env;
    bool utf8;
  };
  const Case cases[] = {
      {{{"ZONPEL_DRIVE_A", kFloppy}, {"LC_ALL", "C.UTF-8"}}, false},
      {{{"ZONPEL_DRIVE_A", kFloppy}, {"LC_ALL", "C.UTF-8"}, {"ZONPEL_CONSOLE", "sjis"}}, false},
      {{{"ZONPEL_DRIVE_A", kFloppy}, {"ZONPEL_CONSOLE", "utf8"}}, true},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {ZONPEL_BINARY, "A:", "-D"};
    std::vector<std::string> envWords = ChildEnvironment(c.env);
    CStrings argv(args), envp(envWords);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ChildProcess child(fork());
    ASSERT_GE(child.Pid(), 0);
    if (child.Pid() == 0) {
      dup2(fds[1], 1);
      close(fds[0]);
      close(fds[1]);
      execve(argv.ptrs[0], argv.ptrs.data(), envp.ptrs.data());
      _exit(127);
    }
    close(fds[1]);
    std::string out = testing::ReadToEnd(fds[0]);
    close(fds[0]);
    int status = 0;
    EXPECT_TRUE(child.Wait(20000, &status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // ＤＲＩＶＥ:Ａ as bytes, or as UTF-8 when asked for by name.
    const char* drive =
        c.utf8 ? "ＤＲＩＶＥ:Ａ\r\n" : "\x82\x63\x82\x71\x82\x68\x82\x75\x82\x64:\x82\x60\r\n";
    EXPECT_NE(out.find(drive), std::string::npos) << out;
  }
}

TEST(TerminalPty, AKeyAtTheLastPromptIsReadWholeAndLeavesNothingForTheShell) {
  // One sector of two pages: the one prompt is the last. Each key is typed in the pieces
  // given, a little apart, as a slow line may deliver it.
  struct Case {
    const char* name;
    std::vector<std::string> pieces;
  };
  const Case cases[] = {
      {"a letter", {"x"}},
      {"up arrow", {"\x1B[A"}},
      {"F1", {"\x1BOP"}},
      {"F5", {"\x1B[15~"}},
      {"Ctrl-Right", {"\x1B[1;5C"}},
      {"F1 on the Linux console", {"\x1B[[A"}},
      {"Alt-x", {"\x1Bx"}},
      {"down arrow, split after ESC", {"\x1B", "[B"}},
      {"F12, split inside", {"\x1B[2", "4~"}},
      {"a UTF-8 character, split", {"\xE3\x81", "\x82"}},
  };
  for (const Case& c : cases) {
    TerminalRun run({"A:", "-P", "-L1"}, kFloppyUtf8);
    ASSERT_TRUE(run.ReadUntil("--- More ---")) << c.name;
    ASSERT_TRUE(run.WaitForKeyMode()) << c.name;
    // 10 ms apart: the pieces come in reads of their own, and a loaded machine may still
    // stall the typist for most of the 100 ms that zonpel waits for the rest of a key.
    for (const std::string& piece : c.pieces) {
      run.Type(piece);
      usleep(10 * 1000);
    }
    EXPECT_EQ(run.Wait(), 0) << c.name;
    EXPECT_EQ(run.LeftInInput(), "") << c.name;
    // Nothing was echoed after the last page's four empty lines either.
    EXPECT_TRUE(run.text.ends_with(CrLf("\n\n\n\n"))) << c.name;
  }
}

TEST(TerminalPty, EveryEndingSignalAtTheKeyWaitPutsTheTerminalBack) {
  const int signals[] = {SIGTERM, SIGHUP,    SIGALRM, SIGUSR1,     SIGUSR2,
                         SIGPIPE, SIGVTALRM, SIGPROF, SIGRTMIN + 1};
  for (int sig : signals) {
    TerminalRun run({"A:", "-P"}, kFloppyUtf8);
    ASSERT_TRUE(run.ReadUntil("--- More ---")) << sig;
    ASSERT_TRUE(run.WaitForKeyMode()) << sig;
    kill(run.Pid(), sig);
    EXPECT_EQ(run.Wait(), -1) << sig;
    EXPECT_EQ(run.EndingSignal(), sig);
    EXPECT_TRUE(SameSettings(run.SettingsAtStart(), run.Settings())) << sig;
  }
}

// SIGQUIT (Ctrl-\\) at the key wait ends the run as SIGQUIT does, with the terminal's settings
// back; the run is started without core files, so that none is left behind.
TEST(TerminalPty, CtrlBackslashAtTheKeyWaitQuitsWithTheSettingsAsFound) {
  rlimit saved = {};
  getrlimit(RLIMIT_CORE, &saved);
  const rlimit noCore = {0, saved.rlim_max};
  setrlimit(RLIMIT_CORE, &noCore);
  TerminalRun run({"A:", "-P"}, kFloppyUtf8);
  setrlimit(RLIMIT_CORE, &saved);
  ASSERT_TRUE(run.ReadUntil("--- More ---"));
  ASSERT_TRUE(run.WaitForKeyMode());
  run.Type("\x1C");  // Ctrl-\, which the terminal turns into SIGQUIT
  EXPECT_EQ(run.Wait(), -1);
  EXPECT_EQ(run.EndingSignal(), SIGQUIT);
  EXPECT_TRUE(SameSettings(run.SettingsAtStart(), run.Settings()));
}

TEST(TerminalPty, SignalsIgnoredAtTheStartStayIgnored) {
  // As nohup or a script's background job leaves them: the program inherits SIGINT and
  // SIGHUP ignored (set here around the fork only).
  struct sigaction ignore = {}, oldInt = {}, oldHup = {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGINT, &ignore, &oldInt);
  sigaction(SIGHUP, &ignore, &oldHup);
  TerminalRun run({"A:", "-P", "-L1"}, kFloppyUtf8);
  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGHUP, &oldHup, nullptr);
  ASSERT_TRUE(run.ReadUntil("--- More ---"));
  ASSERT_TRUE(run.WaitForKeyMode());
  kill(run.Pid(), SIGINT);
  kill(run.Pid(), SIGHUP);
  run.ReadFor(200);
  EXPECT_EQ(waitpid(run.Pid(), nullptr, WNOHANG), 0);  // still waiting for the key
  run.Type("x");
  EXPECT_EQ(run.Wait(), 0);
  EXPECT_TRUE(SameSettings(run.SettingsAtStart(), run.Settings()));
}

// At a terminal the picture of --map draws each role in a colour of its own, a colour
// switched only where the role changes, every line ending in the terminal's own colours.
// The pseudo-terminal is 80 columns wide: the 256 cells of map12.img take four lines.
TEST(TerminalPty, MapPictureIsInColoursAtATerminal) {
  const Env env = {{"LC_ALL", "C"},
                   {"TERM", "xterm"},
                   {"ZONPEL_DRIVE_A", testing::FixturePath("map/map12.img")}};
  TerminalRun run({"--map", "A:", "--picture"}, env);
  ASSERT_TRUE(run.ReadUntil("sectors by role:")) << run.text;
  EXPECT_EQ(run.Wait(), 0);
  EXPECT_EQ(run.text.rfind("\x1B[0;1;37mB\x1B[0;1;33mFF\x1B[0;1;35mRRRRRRRRRR", 0), 0u) << run.text;
  EXPECT_NE(run.text.find("\x1B[0;1;32m######################\x1B[0;34mdddd\x1B[0;2m......"),
            std::string::npos)
      << run.text;
  EXPECT_EQ(Count(run.text, "\x1B[0m\n"), 4u) << run.text;
}

// NO_COLOR set to anything, or a terminal that says it is dumb: the same picture, no colour.
TEST(TerminalPty, MapPictureHasNoColoursUnderNoColorOrADumbTerminal) {
  const Env cases[] = {
      {{"NO_COLOR", ""}, {"TERM", "xterm"}},
      {{"NO_COLOR", "1"}, {"TERM", "xterm"}},
      {{"TERM", "dumb"}},
  };
  for (Env env : cases) {
    SCOPED_TRACE(env[0].first + "=" + env[0].second);
    env.push_back({"LC_ALL", "C"});
    env.push_back({"ZONPEL_DRIVE_A", testing::FixturePath("map/map12.img")});
    TerminalRun run({"--map", "A:", "--picture"}, env);
    ASSERT_TRUE(run.ReadUntil("sectors by role:")) << run.text;
    EXPECT_EQ(run.Wait(), 0);
    EXPECT_EQ(run.text.rfind("BFFRRRRRRRRRR", 0), 0u) << run.text;
    EXPECT_EQ(run.text.find('\x1B'), std::string::npos) << run.text;
  }
}

}  // namespace
}  // namespace zonpel
