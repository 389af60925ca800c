// A pipe on standard output whose reader has gone ends zonpel.exe quietly, as a filter ends
// (zonpel A: | more, quit early), whichever of its errors Windows gives for it.
#include <gtest/gtest.h>

#include <string>

#include "host_windows/pipe_errors.h"
#include "windows_program.h"
#include "windows_test_support.h"

namespace {

using zonpel::testing::RunWindowsProgram;
using zonpel::testing::ScratchFolder;
using zonpel::testing::WindowsRun;
using zonpel::testing::WindowsSourcePath;

TEST(WindowsPipes, EveryErrorOfAClosedPipeCountsAndNoOtherDoes) {
  for (DWORD e : {ERROR_BROKEN_PIPE, ERROR_NO_DATA, ERROR_PIPE_NOT_CONNECTED}) {
    EXPECT_TRUE(zonpel::IsClosedPipe(e)) << e;
  }
  for (DWORD e : {ERROR_DISK_FULL, ERROR_ACCESS_DENIED, ERROR_INVALID_HANDLE, ERROR_PIPE_BUSY}) {
    EXPECT_FALSE(zonpel::IsClosedPipe(e)) << e;
  }
}

// zonpel.exe dumping the sample into out: nothing said, the status of a write that failed.
void ExpectQuietEnd(HANDLE out) {
  ScratchFolder dir;
  const std::string floppy = WindowsSourcePath("samples/floppy.img");
  WindowsRun run =
      RunWindowsProgram({"A:"}, {"ZONPEL_DRIVE_A=" + floppy}, dir.Path(), "", false, 60000, out);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "");
}

TEST(WindowsPipes, AnAnonymousPipeWhoseReadEndIsClosedEndsTheRunQuietly) {
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, &inherit, 0));
  CloseHandle(readEnd);
  ExpectQuietEnd(writeEnd);
  CloseHandle(writeEnd);
}

TEST(WindowsPipes, ANamedPipeWhoseServerHasDisconnectedEndsTheRunQuietly) {
  const std::wstring name = L"\\\\.\\pipe\\zonpel-test-" + std::to_wstring(GetCurrentProcessId());
  HANDLE server = CreateNamedPipeW(name.c_str(), PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1,
                                   4096, 4096, 0, nullptr);
  ASSERT_NE(server, INVALID_HANDLE_VALUE);
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE client = CreateFileW(name.c_str(), GENERIC_WRITE, 0, &inherit, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(client, INVALID_HANDLE_VALUE);
  ConnectNamedPipe(server, nullptr);  // ERROR_PIPE_CONNECTED: the client came first
  ASSERT_TRUE(DisconnectNamedPipe(server));
  DWORD written = 0;
  EXPECT_FALSE(WriteFile(client, "x", 1, &written, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PIPE_NOT_CONNECTED));
  ExpectQuietEnd(client);
  CloseHandle(client);
  CloseHandle(server);
}

}  // namespace
