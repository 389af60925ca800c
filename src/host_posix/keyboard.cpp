// The key wait over termios, or over a plain read when standard input is no terminal.
#include "host_posix/keyboard.h"

#include <errno.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "host_posix/interrupt.h"
#include "text/utf8.h"

namespace zonpel {

namespace {

constexpr uint8_t kEscape = 0x1B;
// How long the rest of a key may take to arrive after its first bytes; a terminal sends a
// key's bytes together, a slow line may split them.
constexpr int kRestOfKeyMs = 100;
constexpr size_t kLongestKey = 64;

void ReadOneByte(int fd) {
  unsigned char key;
  while (read(fd, &key, 1) < 0 && errno == EINTR) {
  }
}

// Reads up to size bytes; with ms > 0, only when they come within ms. Returns the bytes read.
size_t ReadSome(int fd, uint8_t* buffer, size_t size, int ms) {
  if (ms > 0) {
    pollfd p = {fd, POLLIN, 0};
    int ready;
    while ((ready = poll(&p, 1, ms)) < 0 && errno == EINTR) {
    }
    if (ready <= 0) return 0;
  }
  ssize_t n;
  while ((n = read(fd, buffer, size)) < 0 && errno == EINTR) {
  }
  return n > 0 ? static_cast<size_t>(n) : 0;
}

}  // namespace

bool IsWholeKey(const uint8_t* bytes, size_t size) {
  if (size == 0) return false;
  if (bytes[0] != kEscape) return size >= Utf8Length(bytes[0]);
  if (size == 1) return false;
  switch (bytes[1]) {
    case kEscape:  // Alt with a key that is itself an escape sequence
      return IsWholeKey(bytes + 1, size - 1);
    case 'O':  // SS3: one more byte (F1 to F4, keypad keys)
      return size >= 3;
    case '[': {
      // CSI: parameter and intermediate bytes up to a final byte from 0x40 to 0x7E. The
      // Linux console sends F1 to F5 as ESC [ [ and a letter.
      size_t i = 2;
      if (i < size && bytes[i] == '[') return size >= 4;
      for (; i < size; ++i) {
        if (bytes[i] >= 0x40 && bytes[i] <= 0x7E) return true;
        if (bytes[i] < 0x20 || bytes[i] > 0x3F) return true;  // not a sequence after all
      }
      return false;
    }
    default:  // Alt with a key
      return size >= 1 + Utf8Length(bytes[1]);
  }
}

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
  // Byte by byte, so that a key typed after this one stays for whoever reads next.
  uint8_t key[kLongestKey];
  size_t got = ReadSome(fd, key, 1, 0);
  while (got > 0 && got < sizeof key && !IsWholeKey(key, got)) {
    // Nothing more within the time: the Escape key itself, or a sequence cut short.
    if (ReadSome(fd, key + got, 1, kRestOfKeyMs) == 0) break;
    ++got;
  }
  RestoreTerminal();
}

}  // namespace zonpel
