// The key wait over termios, or over a plain read when standard input is no terminal.
#include "host/keyboard.h"

#include <errno.h>
#include <termios.h>
#include <unistd.h>

#include "host/interrupt.h"

namespace zonpel {

namespace {

void ReadOneByte(int fd) {
  unsigned char key;
  while (read(fd, &key, 1) < 0 && errno == EINTR) {
  }
}

}  // namespace

void WaitForKey(int fd) {
  termios saved;
  if (!isatty(fd) || tcgetattr(fd, &saved) != 0) {
    ReadOneByte(fd);
    return;
  }
  termios keyMode = saved;
  // No line editing and no echo; ISIG stays so that Ctrl-C still raises SIGINT.
  keyMode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL);
  keyMode.c_cc[VMIN] = 1;
  keyMode.c_cc[VTIME] = 0;
  RememberTerminal(fd, saved, keyMode);
  // Type-ahead is dropped; TCSAFLUSH drops whatever arrives before the new mode holds.
  tcflush(fd, TCIFLUSH);
  tcsetattr(fd, TCSAFLUSH, &keyMode);
  ReadOneByte(fd);
  RestoreTerminal();
}

}  // namespace zonpel
