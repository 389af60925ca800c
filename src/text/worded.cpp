// Placeholders filled into a translated sentence.
#include "text/worded.h"

#include "text/translate.h"

namespace zonpel {

std::string Worded(const char* sentence, std::initializer_list<std::string> args) {
  const char* text = Tr(sentence);
  std::string out;
  for (const char* p = text; *p != '\0'; ++p) {
    if (p[0] == '{' && p[1] >= '0' && p[1] <= '9' && p[2] == '}') {
      const size_t n = static_cast<size_t>(p[1] - '0');
      if (n < args.size()) out += args.begin()[n];
      p += 2;
    } else {
      out += *p;
    }
  }
  return out;
}

}  // namespace zonpel
