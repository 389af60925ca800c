// The test harness itself: a run that does not end is killed with everything it started, and
// a scratch directory that cannot be made fails the test instead of writing into /.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <string>

#include "run_program.h"
#include "test_support.h"

namespace zonpel::testing {
namespace {

// Whether process pid has ended (gone, or a zombie that nobody has reaped yet).
bool Ended(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string pidField, name, state;
  if (!(stat >> pidField >> name >> state)) return true;
  return state == "Z" || state == "X";
}

TEST(Harness, RunThatDoesNotEndIsKilledWithWhatItStarted) {
  ScratchDirectory dir;
  ProgramRun run;
  auto start = std::chrono::steady_clock::now();
  EXPECT_NONFATAL_FAILURE(
      run = RunCommand({"/bin/sh", "-c", "sleep 60 & echo $! >background; wait"}, {}, dir.Path(),
                       "", 2000),
      "did not end within 2000 ms");
  // Well before the background sleep would end: the run did not wait for it.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  EXPECT_TRUE(run.timedOut);
  EXPECT_EQ(run.status, -1);
  std::ifstream background(dir.File("background"));
  pid_t pid = 0;
  ASSERT_TRUE(background >> pid);
  bool ended = false;
  for (int i = 0; i < 2000 && !ended; ++i) {
    ended = Ended(pid);
    if (!ended) usleep(10000);
  }
  EXPECT_TRUE(ended) << "the background sleep " << pid << " outlived the run";
}

TEST(Harness, ScratchDirectoryThatCannotBeMadeFailsTheTest) {
  const char* saved = getenv("TMPDIR");
  std::optional<std::string> old;
  if (saved != nullptr) old = saved;
  for (const char* base : {"/nonexistent-zonpel-tmp", "/dev/null", "/proc/self"}) {
    setenv("TMPDIR", base, 1);
    EXPECT_THROW(ScratchDirectory dir, std::runtime_error) << base;
  }
  if (old) {
    setenv("TMPDIR", old->c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
  ScratchDirectory dir;
  EXPECT_EQ(dir.Path().rfind(std::filesystem::temp_directory_path().string(), 0), 0u);
}

TEST(Harness, FirstDifferenceShowsTheLineOfEachSideReadable) {
  const struct {
    std::string actual, expected, shown;
  } cases[] = {
      {"a\r\nb\r\n", "a\r\nb\r\n", ""},
      // あ and い in the second line; a control byte and a lone lead byte escaped.
      {"x\r\n\x82\xA0\x1B\r\n", "x\r\n\x82\xA2\x82\r\n",
       "first difference in line 2 (of 3 actual, 3 expected)\n"
       "  actual:   \"あ\\x1B\\x0D\\x0A\"\n  expected: \"い\\x82\\x0D\\x0A\""},
      {"x\r\n", "x\r\ny\r\n",
       "first difference in line 2 (of 2 actual, 3 expected)\n"
       "  actual:   (the text ends)\n  expected: \"y\\x0D\\x0A\""},
  };
  for (const auto& c : cases) EXPECT_EQ(FirstDifference(c.actual, c.expected), c.shown);
}

}  // namespace
}  // namespace zonpel::testing
