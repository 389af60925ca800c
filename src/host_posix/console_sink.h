// The byte sink under standard output and the output files: a file descriptor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/services.h"
#include "core/text_stream.h"
#include "console/console.h"

namespace zonpel {

class FdSink : public ReportingSink {
 public:
  // name: the output file's path for the line on standard error, or nullptr for standard
  // output. errors: where that line goes.
  explicit FdSink(int fd, const char* name = nullptr, OwnStream errors = {})
      : ReportingSink(name, errors), fd_(fd) {}

  // Writes every byte to the descriptor, going on after partial writes and interrupted
  // calls, until the first real failure.
  void Put(const uint8_t* data, size_t size) override;

  // Closes the descriptor; returns false (and says why, unless a write failed before) when
  // the close reports an error or a write had failed.
  bool Close() override;

  int Fd() const { return fd_; }

 private:
  void Fail(int error);

  int fd_;
};

// Standard error for zonpel's own lines: each Put in one write, failures ignored (there is
// nowhere left to say them).
class ErrorSink : public ByteSink {
 public:
  explicit ErrorSink(int fd) : fd_(fd) {}
  void Put(const uint8_t* data, size_t size) override;

 private:
  int fd_;
};

}  // namespace zonpel
