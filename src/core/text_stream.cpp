// Text-mode stream: LF becomes CR LF on the way into a 64 KiB block buffer.
#include "core/text_stream.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace zonpel {

void TextStream::Emit(const char* data, size_t size) {
  while (size > 0) {
    if (used_ == kBufferSize) {
      sink_->Put(reinterpret_cast<const uint8_t*>(buffer_), used_);
      used_ = 0;
    }
    size_t room = kBufferSize - used_;
    size_t take = size < room ? size : room;
    std::memcpy(buffer_ + used_, data, take);
    used_ += take;
    data += take;
    size -= take;
  }
}

void TextStream::Write(const char* text, size_t size) {
  static constexpr char kCrLf[2] = {'\r', '\n'};
  while (size > 0) {
    const char* lf = static_cast<const char*>(std::memchr(text, '\n', size));
    if (lf == nullptr) {
      Emit(text, size);
      break;
    }
    size_t before = static_cast<size_t>(lf - text);
    Emit(text, before);
    Emit(kCrLf, 2);
    text += before + 1;
    size -= before + 1;
  }
  // A terminal gets the text now; the sink may still hold back a split character.
  if (immediate_ && holds_ == 0) Drain();
}

void TextStream::Print(const char* format, ...) {
  // zonpel's formatted texts are short; a longer one takes the slow path.
  char local[1024];
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  int n = std::vsnprintf(local, sizeof local, format, args);
  va_end(args);
  if (n < 0) {
    va_end(again);
    return;
  }
  if (static_cast<size_t>(n) < sizeof local) {
    Write(local, static_cast<size_t>(n));
  } else {
    std::vector<char> big(static_cast<size_t>(n) + 1);
    std::vsnprintf(big.data(), big.size(), format, again);
    Write(big.data(), static_cast<size_t>(n));
  }
  va_end(again);
}

void TextStream::Drain() {
  if (used_ > 0) {
    sink_->Put(reinterpret_cast<const uint8_t*>(buffer_), used_);
    used_ = 0;
  }
}

void TextStream::Flush() {
  Drain();
  sink_->Flush();
}

}  // namespace zonpel
