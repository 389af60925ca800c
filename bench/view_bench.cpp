// Benchmark, not a test (never run by CI): zonpel --view under a pseudo-terminal of 200 by
// 60, its screen kept by libvterm, on the 2 GiB FAT32 image of bench/map_bench.sh:
//   the first screen          from the start to the first frame drawn   (target <= 50 ms)
//   a step                    PgDn to its frame drawn, median and 95th  (target <= 5 ms)
//   bytes written per step    the frame's bytes (only what changed)
//   sectors read per step     the program's read bytes (/proc/PID/io rchar) less the keys,
//                             in sectors                                (target <= 1)
//   holding PgDn              10,000 PgDn typed at 1,000 a second; the time from the last
//                             key to the screen of the last sector      (never behind)
//
//   cmake --build build --target view_bench
//   build/view_bench build/zonpel /path/to/fat32.img
//   (KEEP=1 IMAGE=... bench/map_bench.sh makes and keeps the image)
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kColumns = 200, kRows = 60;
constexpr char kFrameEnd[] = "\x1B[?25l";  // every frame of the view ends so
constexpr char kPgDn[] = "\x1B[6~";

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

class View {
 public:
  View(const char* zonpel, const char* image, const char* first) {
    vt_ = vterm_new(kRows, kColumns);
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
    winsize size = {kRows, kColumns, 0, 0};
    std::string drive = std::string("ZONPEL_DRIVE_A=") + image;
    start_ = Clock::now();
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      char* env[] = {const_cast<char*>(drive.c_str()), const_cast<char*>("LC_ALL=C"), nullptr};
      std::string b = std::string("-B") + first;
      char* args[] = {const_cast<char*>(zonpel), const_cast<char*>("--view"),
                      const_cast<char*>("A:"), const_cast<char*>(b.c_str()), nullptr};
      execve(zonpel, args, env);
      _exit(127);
    }
  }
  ~View() {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    vterm_free(vt_);
  }

  // Reads until a frame has ended (the bytes end with kFrameEnd); returns its bytes.
  size_t Frame() {
    size_t got = 0;
    for (;;) {
      pollfd p = {master_, POLLIN, 0};
      if (poll(&p, 1, 5000) <= 0) return got;
      ssize_t n = read(master_, buf_, sizeof buf_);
      if (n <= 0) return got;
      got += static_cast<size_t>(n);
      vterm_input_write(vt_, buf_, static_cast<size_t>(n));
      tail_.append(buf_, static_cast<size_t>(n));
      if (tail_.size() > 64) tail_.erase(0, tail_.size() - 64);
      if (tail_.size() >= sizeof kFrameEnd - 1 &&
          tail_.compare(tail_.size() - (sizeof kFrameEnd - 1), std::string::npos, kFrameEnd) == 0)
        return got;
    }
  }
  // Reads whatever comes within ms.
  void Drain(int ms) {
    for (;;) {
      pollfd p = {master_, POLLIN, 0};
      if (poll(&p, 1, ms) <= 0) return;
      ssize_t n = read(master_, buf_, sizeof buf_);
      if (n <= 0) return;
      vterm_input_write(vt_, buf_, static_cast<size_t>(n));
    }
  }
  void Type(const char* keys) { [[maybe_unused]] ssize_t n = write(master_, keys, strlen(keys)); }
  std::string Top() const {
    std::string text;
    for (int c = 0; c < 24; ++c) {
      VTermScreenCell cell;
      vterm_screen_get_cell(screen_, VTermPos{0, c}, &cell);
      text += cell.chars[0] != 0 && cell.chars[0] < 0x80 ? static_cast<char>(cell.chars[0]) : ' ';
    }
    return text;
  }
  // The bytes the program has read so far (files and terminal).
  long long ReadBytes() const {
    std::ifstream io("/proc/" + std::to_string(pid_) + "/io");
    std::string key;
    long long value = 0;
    while (io >> key >> value) {
      if (key == "rchar:") return value;
    }
    return -1;
  }
  Clock::time_point Started() const { return start_; }

 private:
  VTerm* vt_;
  VTermScreen* screen_;
  int master_ = -1;
  pid_t pid_ = -1;
  Clock::time_point start_;
  char buf_[1 << 16];
  std::string tail_;
};

int g_digits = 4;  // as the top line writes its sector numbers

std::string Hex(unsigned long value) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*lX", g_digits, value);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: view_bench ZONPEL IMAGE\n");
    return 2;
  }
  const unsigned long first = 0x8000;  // among the files' clusters
  View view(argv[1], argv[2], "8000");
  view.Frame();
  const double firstScreen = Ms(Clock::now() - view.Started());
  const size_t slash = view.Top().find(" / ");
  if (slash != std::string::npos && slash > 3) g_digits = static_cast<int>(slash - 3);
  if (view.Top().rfind("A: " + Hex(first), 0) != 0) {
    std::fprintf(stderr, "no first screen: [%s]\n", view.Top().c_str());
    return 1;
  }
  std::printf("first screen                 %8.2f ms   (target <= 50 ms)\n", firstScreen);

  constexpr int kSteps = 500;
  std::vector<double> steps;
  size_t bytes = 0;
  long long readBefore = view.ReadBytes();
  for (int i = 0; i < kSteps; ++i) {
    auto t0 = Clock::now();
    view.Type(kPgDn);
    bytes += view.Frame();
    steps.push_back(Ms(Clock::now() - t0));
  }
  long long readAfter = view.ReadBytes();
  const std::string want = "A: " + Hex(first + kSteps);
  if (view.Top().rfind(want, 0) != 0) {
    std::fprintf(stderr, "the steps went astray: [%s], wanted [%s]\n", view.Top().c_str(),
                 want.c_str());
    return 1;
  }
  std::sort(steps.begin(), steps.end());
  std::printf("a step (PgDn), median       %8.3f ms   (target <= 5 ms)\n", steps[kSteps / 2]);
  std::printf("a step (PgDn), 95th         %8.3f ms\n", steps[kSteps * 95 / 100]);
  std::printf("bytes written per step      %8.1f\n", static_cast<double>(bytes) / kSteps);
  if (readBefore >= 0 && readAfter >= 0) {
    double keys = static_cast<double>(kSteps) * (sizeof kPgDn - 1);
    std::printf("sectors read per step       %8.2f     (target <= 1)\n",
                (static_cast<double>(readAfter - readBefore) - keys) / 512.0 / kSteps);
  }

  // Held down: faster than any key repeat; the view does every key that has come before it
  // draws, so the screen of the last key follows at once.
  constexpr int kHeld = 10000;
  auto t0 = Clock::now();
  for (int i = 0; i < kHeld; ++i) {
    view.Type(kPgDn);
    auto due = t0 + std::chrono::microseconds(1000 * (i + 1));
    while (Clock::now() < due) view.Drain(0);
  }
  auto lastKey = Clock::now();
  const std::string last = "A: " + Hex(first + kSteps + kHeld);
  while (view.Top().rfind(last, 0) != 0 && Ms(Clock::now() - lastKey) < 10000) view.Drain(5);
  const double lag = Ms(Clock::now() - lastKey);
  if (view.Top().rfind(last, 0) != 0) {
    std::printf("holding PgDn: %d keys, the screen fell behind: [%s] after 10 s, wanted [%s]\n",
                kHeld, view.Top().c_str(), last.c_str());
    return 1;
  }
  std::printf("holding PgDn, %d keys at 1,000/s: the last screen %.2f ms after the last key\n",
              kHeld, lag);
  view.Type("q");
  view.Drain(100);
  return 0;
}
