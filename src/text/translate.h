// zonpel's own sentences in the user's language. Each English sentence is marked where it is
// written (N_, which leaves it as it is) and looked up when it is worded (Tr), so that one
// catalog holds every sentence a user reads:
//
//   const char* kNoDrive = N_("%s is not set");   ...   Tr(kNoDrive)
#pragma once

// Marks a literal as a sentence that the catalogs translate; the literal stays English.
#define N_(english) english

namespace zonpel {

// The sentence in the user's language: its translation when the language has one, else the
// English sentence itself.
const char* Tr(const char* english);

}  // namespace zonpel
