// Text streams as zonpel sees them: standard output and the output file.
// Every "\n" written becomes CR LF; bytes are otherwise passed on exactly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zonpel {

// Where a stream's bytes finally go: a file descriptor, a converter, a test's memory.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // Takes the next bytes of the stream, exactly as they are to go out. A sink that fails
  // says so through Failed and takes nothing more.
  virtual void Put(const uint8_t* data, size_t size) = 0;
  // Pushes out whatever the sink itself still holds back.
  virtual void Flush() {}
  // Whether some bytes could not go out (a full disk, an I/O error, a closed pipe).
  virtual bool Failed() const { return false; }
};

class TextStream {
 public:
  static constexpr size_t kBufferSize = 64 * 1024;

  explicit TextStream(ByteSink& sink) : sink_(&sink) {}
  TextStream(const TextStream&) = delete;
  TextStream& operator=(const TextStream&) = delete;

  // Writes text; each '\n' goes out as CR LF, a lone '\r' as itself.
  void Write(const char* text, size_t size);
  void Write(const char* text) { Write(text, std::strlen(text)); }
  // A formatted write, as printf formats it.
  void Print(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Hands everything buffered to the sink and flushes the sink.
  void Flush();
  // Whether bytes written so far failed to go out; once failed, a stream stays failed. A
  // block-buffered stream finds out when a block is handed on, at the latest at Flush.
  bool Failed() const { return sink_->Failed(); }
  // A stream on a terminal hands every write on at once, so that progress lines and
  // prompts stand on screen as they are written; a stream on a file or pipe collects blocks.
  void SetImmediate(bool immediate) { immediate_ = immediate; }

  // While held, even a terminal's stream collects what is written, and Release (of the last
  // Hold) hands it all on in one piece: the dump pass holds its streams over each sector, so
  // that a terminal gets a sector in one write rather than a line at a time.
  void Hold() { ++holds_; }
  void Release() {
    if (holds_ > 0 && --holds_ == 0 && immediate_) Drain();
  }

  // Text already in its final form (every line end a CR LF in place) is written straight
  // into the buffer, with no search for "\n" and no copy: Reserve gives room for up to size
  // bytes (at most kBufferSize), the caller fills it, and Commit takes the first size bytes
  // of it as written.
  char* Reserve(size_t size) {
    if (kBufferSize - used_ < size) Drain();
    return buffer_ + used_;
  }
  void Commit(size_t size) {
    used_ += size;
    if (immediate_ && holds_ == 0) Drain();
  }

 private:
  void Emit(const char* data, size_t size);
  void Drain();  // hands the buffer to the sink

  ByteSink* sink_;
  size_t used_ = 0;
  bool immediate_ = false;
  unsigned holds_ = 0;
  char buffer_[kBufferSize];
};

}  // namespace zonpel
