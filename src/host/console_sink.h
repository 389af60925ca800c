// The byte sink under standard output and the output files: a file descriptor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/text_stream.h"

namespace zonpel {

class FdSink : public ByteSink {
 public:
  // name: the output file's path for the line on standard error, or nullptr for standard
  // output. utf8: the console is UTF-8 (how that line is written).
  explicit FdSink(int fd, const char* name = nullptr, bool utf8 = false)
      : fd_(fd),
        name_(name == nullptr ? "" : name),
        standardOutput_(name == nullptr),
        utf8_(utf8) {}

  // Writes every byte to the descriptor, going on after partial writes and interrupted
  // calls. At the first real failure it says why on standard error (a closed pipe on
  // standard output is no news: a filter just ends) and writes nothing more.
  void Put(const uint8_t* data, size_t size) override;
  bool Failed() const override { return error_ != 0; }

  // Closes the descriptor; returns false (and says why, unless a write failed before) when
  // the close reports an error or a write had failed.
  bool Close();

  int Fd() const { return fd_; }
  // The errno value of the failure, 0 while none.
  int Error() const { return error_; }

 private:
  void Fail(int error, const char* what);

  int fd_;
  std::string name_;
  bool standardOutput_;
  bool utf8_;
  int error_ = 0;
};

}  // namespace zonpel
