// The errors that Windows gives for a write to a pipe whose reader has gone.
#pragma once

#include <windows.h>

namespace zonpel {

// True for every error a write can get when the pipe's other end is closed: the anonymous
// pipe of cmd's | (ERROR_BROKEN_PIPE, ERROR_NO_DATA) and a named pipe whose server has
// disconnected (ERROR_PIPE_NOT_CONNECTED, as PowerShell's and Wine's pipes give it).
constexpr bool IsClosedPipe(DWORD error) {
  return error == ERROR_BROKEN_PIPE || error == ERROR_NO_DATA || error == ERROR_PIPE_NOT_CONNECTED;
}

}  // namespace zonpel
