// zonpel --map and zonpel --find: the command lines after the first word, the drive opened
// as for a dump, and the lines they write.
//
//   zonpel --map A: [PATH] [--picture] [-Bhex] [-Ehex] [-Lhex]
//   zonpel --find A: TEXT [-Bhex] [-Ehex] [-Lhex] [-0|-1|-2]
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/services.h"
#include "volume/name_text.h"

namespace zonpel {

// Where the commands' own text goes (UTF-8, LF line ends); the host picks the encoding.
class TextOut {
 public:
  virtual ~TextOut() = default;
  virtual void Write(std::string_view utf8) = 0;
  // One line on standard error; "zonpel: " is put before it.
  virtual void Error(const std::string& line) = 0;
  // Whether standard output is a terminal, and its width in columns (80 when it is not).
  virtual bool Terminal() const { return false; }
  virtual int Columns() const { return 80; }
};

// True when word is "--map" or "--find", the whole first word of the command line.
bool IsMapCommand(const char* word);

// Runs the command that argv[1] names over the drive of argv[2]. Returns the exit status:
// 0 found (or mapped), 1 nothing found (or a PATH that is not there), 2 a refused drive or a
// wrong command line.
int RunMapCommand(DosServices& dos, TextOut& out, Charset& charset, int argc, char** argv);

}  // namespace zonpel
