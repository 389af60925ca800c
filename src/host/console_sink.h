// The byte sink under standard output and the output files: a file descriptor.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/text_stream.h"

namespace zonpel {

class FdSink : public ByteSink {
 public:
  explicit FdSink(int fd) : fd_(fd) {}

  // Writes every byte to the descriptor, going on after partial writes and interrupted
  // calls; stops quietly at the first real failure (write failures go unreported).
  void Put(const uint8_t* data, size_t size) override;

  int Fd() const { return fd_; }

 private:
  int fd_;
};

}  // namespace zonpel
