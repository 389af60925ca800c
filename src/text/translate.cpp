// Until a language is chosen, every sentence is its English text.
#include "text/translate.h"

namespace zonpel {

const char* Tr(const char* english) { return english; }

}  // namespace zonpel
