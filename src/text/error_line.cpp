// Builds and writes zonpel's lines on standard error.
#include "text/error_line.h"

#include <cstring>

#include "core/hex.h"
#include "text/own_text.h"
#include "text/shift_jis.h"
#include "text/translate.h"
#include "text/utf8.h"
#include "text/worded.h"

namespace zonpel {

namespace {

constexpr char kCut[] = "...";

// The length of the well-formed UTF-8 character at p (at most left bytes) that a terminal
// shows as a character from U+00A0 up, or 0: no ASCII (which Path looks at itself), nothing
// that MustEscape names (C1 controls, the characters that reorder or hide text).
size_t Utf8CharLength(const uint8_t* p, size_t left) {
  uint32_t cp = 0;
  size_t len = Utf8CharAt(p, left, cp);
  return cp < 0xA0 || MustEscape(cp) ? 0 : len;
}

// The length of the well-formed Shift_JIS character at p (at most left bytes), or 0: a
// halfwidth katakana byte, or a lead byte and a trail byte (never a control).
size_t ShiftJisCharLength(const uint8_t* p, size_t left) {
  uint8_t b = p[0];
  if (b >= 0xA1 && b <= 0xDF) return 1;
  if (!IsShiftJisLead(b) || left < 2) return 0;
  return IsShiftJisTrail(p[1]) ? 2 : 0;
}

}  // namespace

std::string Piece(const char* sentence, std::initializer_list<Arg> args) {
  // UTF-8, which the line that shows the piece puts into its own encoding.
  ErrorLine piece = ErrorLine(OwnEncoding::Utf8).Blank();
  piece.Say(sentence, args);
  return std::string(piece.View());
}

ErrorLine::ErrorLine(const OwnStream& to) : ErrorLine(to, true) {}

ErrorLine::ErrorLine(const OwnStream& to, bool prefixed) : to_(to) {
  if (prefixed) Text("zonpel: ");
}

ErrorLine ErrorLine::Blank() const {
  OwnStream nowhere = to_;
  nowhere.Sink = nullptr;
  return ErrorLine(nowhere, false);
}

void ErrorLine::Put(const char* bytes, size_t size) {
  if (cut_) return;
  // Room is kept for the "..." of a line that is cut.
  if (used_ + size > kMaxSize - (sizeof kCut - 1)) {
    std::memcpy(text_ + used_, kCut, sizeof kCut - 1);
    used_ += sizeof kCut - 1;
    cut_ = true;
    return;
  }
  std::memcpy(text_ + used_, bytes, size);
  used_ += size;
}

void ErrorLine::PutOwn(const char* text, size_t size) {
  if (to_.Encoding == OwnEncoding::Utf8) {
    Put(text, size);
    return;
  }
  // A translation is UTF-8: in Shift_JIS each character its code, in ASCII (where zonpel
  // speaks English) any byte from 0x80 up as \xHH.
  const uint8_t* p = reinterpret_cast<const uint8_t*>(text);
  for (size_t i = 0; i < size;) {
    size_t ascii = i;
    while (ascii < size && p[ascii] < 0x80) ++ascii;
    if (ascii > i) {
      Put(text + i, ascii - i);
      i = ascii;
    } else if (to_.Encoding == OwnEncoding::ShiftJis) {
      char piece[kMaxShiftJisOfChar];
      size_t made = 0;
      i += Utf8CharToShiftJis(p + i, size - i, piece, made);
      Put(piece, made);
    } else {
      char escape[kEscapeSize];
      PutEscape(escape, p[i++]);
      Put(escape, sizeof escape);
    }
  }
}

ErrorLine& ErrorLine::Say(const char* sentence, std::initializer_list<Arg> args) {
  WalkSentence(
      sentence, [this](const char* run, size_t size) { PutOwn(run, size); },
      [this, &args](size_t n) {
        if (n >= args.size()) return;
        const Arg& arg = args.begin()[n];
        switch (arg.What) {
          case Arg::Kind::Own:
            Text(arg.Chars);
            break;
          case Arg::Kind::Shown:
            Path(arg.Chars);
            break;
          case Arg::Kind::Number:
            Number(arg.Value);
            break;
          case Arg::Kind::Hex:
            Hex(static_cast<uint32_t>(arg.Value), arg.Digits);
            break;
          case Arg::Kind::Errno:
            Reason(static_cast<int>(arg.Value));
            break;
        }
      });
  return *this;
}

ErrorLine& ErrorLine::Text(const char* text) {
  Put(text, std::strlen(text));
  return *this;
}

ErrorLine& ErrorLine::Path(const char* path) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(path);
  size_t left = std::strlen(path);
  // In Shift_JIS, text that is UTF-8 throughout (an archive's member name, a path on a
  // UTF-8 system) is converted; other bytes are taken for Shift_JIS.
  const bool fromUtf8 = to_.Encoding == OwnEncoding::ShiftJis && IsUtf8Text(p, left);
  while (left > 0) {
    size_t keep = 0;
    if (p[0] >= 0x20 && p[0] <= 0x7E && (p[0] != '\\' || to_.BackslashPaths)) {
      keep = 1;
    } else if (fromUtf8 && p[0] >= 0x80) {
      char piece[kMaxShiftJisOfChar];
      size_t size;
      keep = Utf8CharToShiftJis(p, left, piece, size);
      Put(piece, size);
      p += keep;
      left -= keep;
      continue;
    } else if (to_.Encoding == OwnEncoding::Utf8) {
      keep = Utf8CharLength(p, left);
    } else if (to_.Encoding == OwnEncoding::ShiftJis) {
      keep = ShiftJisCharLength(p, left);
    }
    if (keep > 0) {
      Put(reinterpret_cast<const char*>(p), keep);
    } else if (p[0] == '\\') {
      Put("\\\\", 2);
      keep = 1;
    } else {
      char escaped[kEscapeSize];
      PutEscape(escaped, p[0]);
      Put(escaped, kEscapeSize);
      keep = 1;
    }
    p += keep;
    left -= keep;
  }
  return *this;
}

ErrorLine& ErrorLine::Number(uint64_t value) {
  char digits[20];
  size_t n = 0;
  do {
    digits[sizeof digits - 1 - n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  Put(digits + sizeof digits - n, n);
  return *this;
}

ErrorLine& ErrorLine::Hex(uint32_t value, int digits) {
  char text[8];
  if (digits > 8) digits = 8;
  Put(text, static_cast<size_t>(PutHex(text, value, digits) - text));
  return *this;
}

ErrorLine& ErrorLine::Reason(int error) {
  // zonpel never sets a locale, so the C library's texts are its English ones; they are
  // escaped all the same.
  return Path(strerror(error));
}

ErrorLine& ErrorLine::Drive(uint8_t index) {
  if (index < 26) {
    const char letter[3] = {static_cast<char>('A' + index), ':', '\0'};
    return Text(letter);
  }
  // TRANSLATORS: in the place of "A:" before a line's reason, where the words name no drive.
  return Say(N_("no drive:"));
}

void ErrorLine::Send() const {
  if (to_.Sink == nullptr) return;
  uint8_t line[kMaxSize + 1];
  std::memcpy(line, text_, used_);
  line[used_] = '\n';
  to_.Sink->Put(line, used_ + 1);
}

}  // namespace zonpel
