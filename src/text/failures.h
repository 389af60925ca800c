// The words of every failure value (core/failure.h): one sentence for each code, in one
// table, said through ErrorLine::Say with the failure's fields as its placeholders.
//
//   zonpel: A: ZONPEL_SECTOR_SIZE_A=12x: not a number from 1 to 65535
#pragma once

#include <functional>
#include <string>

#include "core/failure.h"
#include "text/error_line.h"

namespace zonpel {

// The host's text of one of its error numbers ("No such file or directory").
using ErrorWords = std::function<std::string(int error)>;

// Adds the sentence of failure to line (no line end); hostWords words its host error
// numbers.
void SayFailure(ErrorLine& line, const Failure& failure, const ErrorWords& hostWords);

// Adds why a read failed: a few words, the host's text for a device error.
void SayReadFault(ErrorLine& line, const ReadFault& read, const ErrorWords& hostWords);

// The words of a copy that failed, for the line that names the image before them: place is
// the folder or the library, system the host's text of its error, limit the most copied.
std::string CopyFailure(CopyFault code, const std::string& place, const std::string& system,
                        uint64_t limit = 0);

// The English sentence of a code, with its placeholders: for the catalogs and the tests.
const char* FailureSentence(Fault code);

}  // namespace zonpel
