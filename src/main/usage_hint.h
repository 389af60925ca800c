// Why a command line does not run as its user meant, in one line on standard error beside
// the usage or the refusal that standard output gets:
//
//   zonpel: -h is not a drive; for help: zonpel --help
//   zonpel: 2 is not an option: a value goes right after its letter, as in -L2; see zonpel --help
#pragma once

#include "core/run_state.h"

namespace zonpel {

// Says what is wrong with the first word when it is no drive letter: a word that asks for
// help or the version, a file or a directory meant as the image, an option before the
// drive. Returns whether it said something.
bool HintFirstWord(RunState& run, int argc, char** argv);

// Whether word is a drive word as the manual writes it: A, A: or A:\ (also A:/).
bool IsDriveForm(const char* word);

// Says, for a drive word that starts with a grave accent (the letter before A), that it names
// the current drive for -D alone, and that a dump of it shows nothing, as ever.
void HintCurrentDrive(RunState& run, int argc, char** argv);

// Says of each value given apart from its letter (-B 11, read as -B and -1) that a value goes
// right after its letter; the words keep their meaning, as they always had.
void HintValueApart(RunState& run, int argc, char** argv);

// Says why the usage is printed: no drive, or the first word that is no option and what was
// expected; nothing when HintFirstWord has said why already.
void HintUsage(RunState& run, int argc, char** argv);

}  // namespace zonpel
