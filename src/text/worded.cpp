// Placeholders filled into a translated sentence.
#include "text/worded.h"

#include "text/translate.h"

namespace zonpel {

std::string Worded(const char* sentence, std::initializer_list<std::string> args) {
  std::string out;
  WalkSentence(
      sentence, [&](const char* run, size_t size) { out.append(run, size); },
      [&](size_t n) {
        if (n < args.size()) out += args.begin()[n];
      });
  return out;
}

}  // namespace zonpel
