// STUB: to be written.
#include "host/console.h"

#include <unistd.h>

#include <cstdio>

namespace zonpel {

namespace {
class FdSink : public ByteSink {
 public:
  explicit FdSink(int fd) : fd_(fd) {}
  void Put(const uint8_t* data, size_t size) override {
    while (size > 0) {
      ssize_t n = ::write(fd_, data, size);
      if (n <= 0) return;
      data += n;
      size -= static_cast<size_t>(n);
    }
  }

 private:
  int fd_;
};

class StubConsole : public HostConsole {
 public:
  TextStream& Console() override { return stream_; }
  TextStream* OpenOutputFile(const char*) override { return nullptr; }
  void CloseOutputFile(TextStream*) override {}
  void WaitKey() override { stream_.Flush(); }
  void Finish() override { stream_.Flush(); }

 private:
  FdSink sink_{1};
  TextStream stream_{sink_};
};
}  // namespace

std::unique_ptr<HostConsole> MakeHostConsole() { return std::make_unique<StubConsole>(); }

}  // namespace zonpel
