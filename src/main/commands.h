// The command table: each command word (--map, --find...) with its line of the --help
// synopsis, its paragraph of --help and the function that runs it. The dump, the command of
// a drive word, and --help and --version stand outside it.
#pragma once

#include "core/run_state.h"
#include "main/options.h"

namespace zonpel {

struct CommandRow {
  const char* Word;      // the whole first word: "--map"
  CommandSet Set;        // its bit in the option table's rows
  const char* Synopsis;  // --help's usage line after "zonpel "
  const char* Help;      // --help's paragraph after the dump's options (may be "")
  int (*Run)(RunState& run, int argc, char** argv);  // the exit status
};

inline constexpr size_t kCommandCount = 7;
extern const CommandRow kCommands[kCommandCount];

// The row whose word is the whole of word, or nullptr.
const CommandRow* FindCommand(const char* word);

}  // namespace zonpel
